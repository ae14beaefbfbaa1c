// Sale recording under load, against a real tobaro-server on a temporary database: a shop of a
// few hundred products with plenty of stock, then 10-line cash sales (POST /api/ventes) from
// keep-alive connections for a fixed time. Every sale is durable before its answer, so the
// figures are those of the single writer with the chosen synchronous level.
//
//   tobaro_sale_load [--server PATH] [--connections 16] [--seconds 10] [--products 300]
//                    [--lines 10] [--synchronous full] [--threads N (the service's default)]
// Exits 1 when an answer is not 201 or the database does not hold exactly the sales answered.
#include <sqlite3.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "bench_service.hpp"
#include "catalogue_seed.hpp"
#include "loopback_load.hpp"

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

}  // namespace

int main(int argc, char** argv) {
  std::string server = tobaro::testing::server_binary();
  int connections = 16;
  double seconds = 10;
  int products = 300;
  int lines = 10;
  std::string synchronous = "full";
  std::string threads;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--server") server = argv[i + 1];
    if (flag == "--connections") connections = std::stoi(argv[i + 1]);
    if (flag == "--seconds") seconds = std::stod(argv[i + 1]);
    if (flag == "--products") products = std::stoi(argv[i + 1]);
    if (flag == "--lines") lines = std::stoi(argv[i + 1]);
    if (flag == "--synchronous") synchronous = argv[i + 1];
    if (flag == "--threads") threads = argv[i + 1];
  }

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
