// Sale recording under load, against a real tobaro-server on a temporary database: a shop of a
// few hundred products with plenty of stock, then 10-line cash sales (POST /api/ventes) from
// keep-alive connections for a fixed time. Every sale is durable before its answer, so the
// figures are those of the single writer with the chosen synchronous level.
//
//   tobaro_sale_load [--server PATH] [--connections 16] [--seconds 10] [--products 300]
//                    [--lines 10] [--synchronous full] [--threads N (the service's default)]
// Exits 1 when an answer is not 201 or the database does not hold exactly the sales answered.
//
// With --target, the service is one already running (instances behind a proxy, on loopback)
// and the sales are spread over several owner accounts, each sale with its own offline_id:
//
//   tobaro_sale_load --target 127.0.0.1:PORT --database ADDRESS [--accounts 10]
//                    [--connections 32] [--seconds 10] [--products 50] [--lines 10]
//                    [--tag RUN] [--acknowledged FILE] [--kill-pid PID --kill-at SECONDS]
// A sale whose attempt fails on the way is sent again with the same offline_id. Every
// acknowledged sale goes to FILE as "offline_id,status,total,lines" for the caller to check
// against the database; the last line printed is a "resultat" line of key=value pairs.
// Exits 1 when the service refused a sale or a sale stayed unanswered.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench_accounts.hpp"
#include "bench_service.hpp"
#include "catalogue_seed.hpp"
#include "loopback_load.hpp"
#include "sale_stream.hpp"

namespace {

using nlohmann::json;
namespace bench = tobaro::bench;

// Plain SQL on the file beside the running service (WAL: it does not block it).
bool sql(const std::string& database, const std::string& statement,
         std::vector<std::vector<std::int64_t>>* rows = nullptr) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(database.c_str(), &db) == SQLITE_OK;
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* st = nullptr;
  ok = ok && sqlite3_prepare_v2(db, statement.c_str(), -1, &st, nullptr) == SQLITE_OK;
  int rc = SQLITE_ROW;
  while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (!rows) continue;
    std::vector<std::int64_t> row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) row.push_back(sqlite3_column_int64(st, i));
    rows->push_back(std::move(row));
  }
  ok = ok && rc == SQLITE_DONE;
  if (!ok) std::fprintf(stderr, "SQL : %s\n", sqlite3_errmsg(db));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ok;
}

// Cash sales of `lines` distinct products each, one unit per line at the retail price.
std::vector<std::string> sale_bodies(const std::vector<std::vector<std::int64_t>>& products,
                                     int lines, int count) {
  std::vector<std::string> bodies;
  // The screen's own date: the device's UTC clock.
  const std::string date = bench::utc_now("%Y-%m-%d %H:%M:%S");
  for (int s = 0; s < count; ++s) {
    json cart = json::array();
    std::int64_t total = 0;
    for (int k = 0; k < lines; ++k) {
      const auto& product = products[(s * 7 + k * 31) % products.size()];
      const std::int64_t id = product[0];
      const std::int64_t prix = product[1];
      cart.push_back(
          bench::cart_line({{"id", id}, {"nom", "Article"}, {"stock", {{"quantite", 5}}}}, prix));
      total += prix;
    }
    bodies.push_back(bench::cash_sale(cart, total, date).dump());
  }
  return bodies;
}

struct Options {
  std::string server = tobaro::testing::server_binary();
  int connections = 16;
  double seconds = 10;
  int products = 300;
  int lines = 10;
  std::string synchronous = "full";
  std::string threads;
  std::string target;
  std::string database;
  int accounts = 10;
  std::string tag;
  std::string acknowledged;
  int kill_pid = 0;
  double kill_at = 0;
};

// The cash sales of one account: the same rotation of its products as above.
bench::SaleSource account_sales(const bench::BenchAccount& account, int lines, int count) {
  bench::SaleSource source{.headers = account.headers()};
  const std::string date = bench::utc_now("%Y-%m-%d %H:%M:%S");
  const auto& products = account.products;
  for (int s = 0; s < count; ++s) {
    json cart = json::array();
    std::int64_t total = 0;
    for (int k = 0; k < lines; ++k) {
      const auto& [id, prix] = products[(s * 7 + k * 31) % products.size()];
      cart.push_back(
          bench::cart_line({{"id", id}, {"nom", "Article"}, {"stock", {{"quantite", 5}}}}, prix));
      total += prix;
    }
    source.bodies.push_back(bench::cash_sale(cart, total, date).dump());
    source.totals.push_back(total);
    source.lines.push_back(lines);
  }
  return source;
}

// Only loopback is ever a target: "127.0.0.1:PORT" or "localhost:PORT".
std::optional<std::uint16_t> loopback_port(const std::string& target) {
  const auto colon = target.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string host = target.substr(0, colon);
  if (host != "127.0.0.1" && host != "localhost") return std::nullopt;
  try {
    const int port = std::stoi(target.substr(colon + 1));
    if (port > 0 && port < 65536) return static_cast<std::uint16_t>(port);
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

int run_against_target(const Options& o) {
  const auto port = loopback_port(o.target);
  if (!port) {
    std::fprintf(stderr, "--target : attendu 127.0.0.1:PORT (boucle locale uniquement).\n");
    return 2;
  }
  if (o.database.empty()) {
    std::fprintf(stderr,
                 "--database : la base du service visé est nécessaire pour y créer les "
                 "comptes.\n");
    return 2;
  }
  if (o.kill_pid > 0 && (o.kill_at <= 0 || o.kill_at >= o.seconds)) {
    std::fprintf(stderr, "--kill-at : un instant dans l'essai, entre 0 et --seconds.\n");
    return 2;
  }
  const std::string tag = o.tag.empty() ? std::to_string(::getpid()) : o.tag;
  const auto accounts = bench::seed_accounts(o.database, *port, o.accounts, o.products, tag);
  if (!accounts) return 1;
  if (accounts->front().products.size() < static_cast<std::size_t>(o.lines)) {
    std::fprintf(stderr, "--products doit être au moins --lines.\n");
    return 2;
  }

  bench::StreamPlan plan{.port = *port, .connections = o.connections};
  for (const auto& account : *accounts)
    plan.sources.push_back(account_sales(account, o.lines, 256));
  // Warm, then measure; both runs' sales are checked alike.
  plan.seconds = 1.0;
  plan.id_prefix = tag + "-chauffe-";
  const bench::StreamResult warm = bench::run_sale_stream(plan);
  plan.seconds = o.seconds;
  plan.id_prefix = tag + "-";
  if (o.kill_pid > 0) {
    plan.kill_pid = o.kill_pid;
    plan.kill_at = o.kill_at;
  }
  const bench::StreamResult run = bench::run_sale_stream(plan);

  if (!o.acknowledged.empty()) {
    std::ofstream out(o.acknowledged);
    for (const auto* result : {&warm, &run}) {
      for (const auto& sale : result->acknowledged) {
        out << sale.offline_id << ',' << sale.status << ',' << sale.total << ',' << sale.lines
            << '\n';
      }
    }
    if (!out.flush()) {
      std::fprintf(stderr, "écriture impossible : %s\n", o.acknowledged.c_str());
      return 1;
    }
  }

  const auto all = run.window(0, run.seconds);
  std::size_t retried = 0;
  std::string kinds;
  for (const auto& [kind, count] : run.retried) {
    retried += count;
    kinds += (kinds.empty() ? "" : " ; ") + kind + " : " + std::to_string(count);
  }
  std::size_t duplicates = 0;
  for (const auto& sale : run.acknowledged) duplicates += sale.status == 200 ? 1 : 0;
  std::printf(
      "POST /api/ventes via %s, %d comptes, ventes de %d lignes, %d connexions, %.0f s : "
      "%zu ventes, %.0f ventes/s ; p50 %.2f ms, p99 %.2f ms ; vente la plus longue (reprises "
      "comprises) %.0f ms\n",
      o.target.c_str(), o.accounts, o.lines, o.connections, o.seconds, all.sales, all.per_second,
      all.p50_ms, all.p99_ms, run.longest_sale_ms);
  std::printf(
      "Tentatives reprises : %zu%s%s ; ventes refusées : %zu ; sans réponse : %zu ; "
      "doublons évités (200 duplicate) : %zu\n",
      retried, kinds.empty() ? "" : " — ", kinds.c_str(), run.refused + warm.refused,
      run.unresolved + warm.unresolved, duplicates);
  for (const auto& sample : run.refusal_samples) std::printf("  refus : %s\n", sample.c_str());

  std::printf(
      "resultat ventes=%zu ventes_s=%.0f p50=%.2f p99=%.2f reprises=%zu refus=%zu "
      "sans_reponse=%zu doublons_evites=%zu plus_longue_ms=%.0f",
      all.sales, all.per_second, all.p50_ms, all.p99_ms, retried, run.refused + warm.refused,
      run.unresolved + warm.unresolved, duplicates, run.longest_sale_ms);
  if (run.killed_at >= 0) {
    const auto before = run.window(0, run.killed_at);
    const auto after = run.window(run.killed_at, run.seconds);
    // The switch: from the kill until the proxy has marked the instance down and the
    // retried sales have gone through.
    const auto settled = run.window(run.killed_at + 2.0, run.seconds);
    std::printf(
        " tue_a=%.2f avant_s=%.0f avant_p99=%.2f apres_s=%.0f apres_p50=%.2f "
        "apres_p99=%.2f stable_s=%.0f stable_p99=%.2f",
        run.killed_at, before.per_second, before.p99_ms, after.per_second, after.p50_ms,
        after.p99_ms, settled.per_second, settled.p99_ms);
  }
  std::printf("\n");
  const bool clean = run.refused + warm.refused == 0 && run.unresolved + warm.unresolved == 0;
  return clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--server") o.server = value;
    if (flag == "--connections") o.connections = std::stoi(value);
    if (flag == "--seconds") o.seconds = std::stod(value);
    if (flag == "--products") o.products = std::stoi(value);
    if (flag == "--lines") o.lines = std::stoi(value);
    if (flag == "--synchronous") o.synchronous = value;
    if (flag == "--threads") o.threads = value;
    if (flag == "--target") o.target = value;
    if (flag == "--database") o.database = value;
    if (flag == "--accounts") o.accounts = std::stoi(value);
    if (flag == "--tag") o.tag = value;
    if (flag == "--acknowledged") o.acknowledged = value;
    if (flag == "--kill-pid") o.kill_pid = std::stoi(value);
    if (flag == "--kill-at") o.kill_at = std::stod(value);
  }
  if (!o.target.empty()) {
    // The account command is the same binary as the service under test.
    setenv("TOBARO_SERVER_BINARY", o.server.c_str(), 1);
    return run_against_target(o);
  }
  const std::string& server = o.server;
  const int connections = o.connections;
  const double seconds = o.seconds;
  const int products = o.products;
  const int lines = o.lines;
  const std::string& synchronous = o.synchronous;
  const std::string& threads = o.threads;

  std::vector<std::string> serve{"--synchronous", synchronous};
  if (!threads.empty()) serve.insert(serve.end(), {"--threads", threads});
  bench::BenchService service(server, serve);
  const auto owner = bench::provision_owner(service.client());
  if (!owner) return 1;
  const std::string& database = service.database();
  const std::int64_t shop = owner->shop;
  std::vector<std::vector<std::int64_t>> catalogue;
  if (!bench::seed_catalogue(database, shop, products) ||
      !sql(database, "UPDATE stocks SET quantite_milliemes = 1000000000000 WHERE boutique_id = " +
                         std::to_string(shop)) ||
      !sql(database,
           "SELECT id, prix_detail FROM produits WHERE boutique_id = " + std::to_string(shop) +
               " ORDER BY id",
           &catalogue) ||
      catalogue.size() < static_cast<std::size_t>(lines)) {
    return 1;
  }

  bench::LoadRequest request{.method = "POST",
                             .target = "/api/ventes",
                             .headers = owner->headers(),
                             .bodies = sale_bodies(catalogue, lines, 512),
                             .expected_status = 201};
  request.headers.insert(request.headers.end(),
                         {{"Content-Type", "application/json"}, {"Accept", "application/json"}});
  // Warm: statements prepared, pages cached, token touched.
  const auto warm = bench::run_load(service.port(), connections, 1.0, request);
  const auto load = bench::run_load(service.port(), connections, seconds, request);

  std::vector<std::vector<std::int64_t>> recorded;
  sql(database, "SELECT COUNT(*) FROM ventes", &recorded);
  const auto expected = static_cast<std::int64_t>(warm.requests + load.requests);
  const bool correct =
      warm.errors == 0 && load.errors == 0 && !recorded.empty() && recorded[0][0] == expected;
  std::printf(
      "POST /api/ventes, ventes de %d lignes, synchronous %s, fils %s, %d connexions, %.0f s : "
      "%zu ventes, "
      "%.0f ventes/s ; p50 %.2f ms, p99 %.2f ms, max %.2f ms ; %zu erreur(s) ; %lld ventes en "
      "base pour %lld réponses 201\n",
      lines, synchronous.c_str(), threads.empty() ? "par défaut" : threads.c_str(), connections,
      seconds, load.requests, load.per_second(), load.p50_ms, load.p99_ms, load.max_ms,
      load.errors + warm.errors, static_cast<long long>(recorded.empty() ? -1 : recorded[0][0]),
      static_cast<long long>(expected));
  const bool fast = load.per_second() >= 1000 && load.p99_ms < 40;
  std::printf("Objectif ≥ 1000 ventes/s et p99 < 40 ms : %s ; réponses : %s\n",
              fast ? "atteint" : "NON ATTEINT", correct ? "correctes" : "INCORRECTES");
  service.process().stop();
  return correct ? 0 : 1;
}
