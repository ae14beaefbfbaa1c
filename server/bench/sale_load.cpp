// Sale recording under load, against a real tobaro-server on a temporary database: a shop of a
// few hundred products with plenty of stock, then 10-line cash sales (POST /api/ventes) from
// keep-alive connections for a fixed time. Every sale is durable before its answer, so the
// figures are those of the single writer with the chosen synchronous level.
//
//   tobaro_sale_load [--server PATH] [--connections 16] [--seconds 10] [--products 300]
//                    [--lines 10] [--synchronous full] [--threads N (the service's default)]
// Exits 1 when an answer is not 201 or the database does not hold exactly the sales answered.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "catalogue_seed.hpp"
#include "loopback_load.hpp"
#include "support/http_client.hpp"
#include "support/server_process.hpp"
#include "support/temp_dir.hpp"

namespace {

using nlohmann::json;
using tobaro::testing::HttpClient;

json post(HttpClient& client, const std::string& target, const json& body) {
  const auto response =
      client.request("POST", target, {{"Content-Type", "application/json"}}, body.dump());
  json answer = json::parse(response.body, nullptr, false);
  if (answer.is_discarded()) answer = json::object();
  answer["_status"] = response.status;
  return answer;
}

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

// The screen's own date: the device's UTC clock as "YYYY-MM-DD HH:MM:SS".
std::string now_utc() {
  const std::time_t now = std::time(nullptr);
  char text[20];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::gmtime(&now));
  return text;
}

// Cash sales of `lines` distinct products each, one unit per line at the retail price.
std::vector<std::string> sale_bodies(const std::vector<std::vector<std::int64_t>>& products,
                                     int lines, int count) {
  std::vector<std::string> bodies;
  const std::string date = now_utc();
  for (int s = 0; s < count; ++s) {
    json cart = json::array();
    std::int64_t total = 0;
    for (int k = 0; k < lines; ++k) {
      const auto& product = products[(s * 7 + k * 31) % products.size()];
      const std::int64_t id = product[0];
      const std::int64_t prix = product[1];
      cart.push_back({{"produits", {{"id", id}, {"nom", "Article"}, {"stock", {{"quantite", 5}}}}},
                      {"prix", prix},
                      {"surplus_unitaire", 0},
                      {"remise_unitaire", 0},
                      {"prix_vendu", prix},
                      {"quantite", 1},
                      {"montant", prix}});
      total += prix;
    }
    bodies.push_back(json{
        {"produits", cart},
        {"montant_total", total},
        {"date", date},
        {"remise", 0},
        {"surplus", 0},
        {"client_nom", "ANONYME"},
        {"client_numero", ""},
        {"adresse", ""},
        {"type_paiement", "contant"},
        {"moyen_paiement", "especes"},
        {"montant_recu", total},
        {"monnaie_rendue", 0},
        {"montant_avance", 0},
        {"is_proforma",
         false}}.dump());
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
  setenv("TOBARO_SERVER_BINARY", server.c_str(), 1);

  tobaro::testing::TempDir dir;
  const std::string database = (dir / "db.sqlite").string();
  std::vector<std::string> serve{"serve",
                                 "--listen",
                                 "127.0.0.1:0",
                                 "--database",
                                 database,
                                 "--storage",
                                 (dir / "storage").string(),
                                 "--synchronous",
                                 synchronous};
  if (!threads.empty()) serve.insert(serve.end(), {"--threads", threads});
  tobaro::testing::ServerProcess process(serve);
  HttpClient client(process.port());
  const json owner = post(client, "/api/setup/owner",
                          {{"name", "Banc d'essai"},
                           {"email", "banc@exemple.com"},
                           {"password", "motdepasse-1"},
                           {"nom", "Boutique Banc"},
                           {"nature_id", 1}});
  const json login =
      post(client, "/api/login", {{"email", "banc@exemple.com"}, {"password", "motdepasse-1"}});
  if (owner["_status"] != 201 || login["_status"] != 200) {
    std::fprintf(stderr, "mise en place impossible : %s %s\n", owner.dump().c_str(),
                 login.dump().c_str());
    return 1;
  }
  const std::int64_t shop = owner["boutique"]["id"];
  std::vector<std::vector<std::int64_t>> catalogue;
  if (!tobaro::bench::seed_catalogue(database, shop, products) ||
      !sql(database, "UPDATE stocks SET quantite_milliemes = 1000000000000 WHERE boutique_id = " +
                         std::to_string(shop)) ||
      !sql(database,
           "SELECT id, prix_detail FROM produits WHERE boutique_id = " + std::to_string(shop) +
               " ORDER BY id",
           &catalogue) ||
      catalogue.size() < static_cast<std::size_t>(lines)) {
    return 1;
  }

  const tobaro::bench::LoadRequest request{
      .method = "POST",
      .target = "/api/ventes",
      .headers = {{"Authorization", "Bearer " + login["access_token"].get<std::string>()},
                  {"X-Boutique-Id", std::to_string(shop)},
                  {"Content-Type", "application/json"},
                  {"Accept", "application/json"}},
      .bodies = sale_bodies(catalogue, lines, 512),
      .expected_status = 201};
  // Warm: statements prepared, pages cached, token touched.
  const auto warm = tobaro::bench::run_load(process.port(), connections, 1.0, request);
  const auto load = tobaro::bench::run_load(process.port(), connections, seconds, request);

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
  process.stop();
  return correct ? 0 : 1;
}
