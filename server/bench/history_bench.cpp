// Sales history against a real tobaro-server: a shop of S sales (50 000, two lines each)
// seeded straight into the file, then GET /api/historique timed at the client (median of a
// few runs), then corrections (POST /api/retourvente) and cancellations (POST
// /api/annulevente/{id}) of sales recorded through the service, each timed alone.
//
//   tobaro_history_bench [--server PATH] [--sales 50000] [--runs 5] [--corrections 50]
// Exits 1 when a step fails; the figures are printed for the report.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_service.hpp"
#include "catalogue_seed.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace bench = tobaro::bench;
using nlohmann::json;

// Elapsed time since start in milliseconds, on the steady clock so wall-clock changes do not skew
// it.
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sales as the service writes them (rows only: the history reads sales and lines).
bool seed_sales(const std::string& database, std::int64_t shop, int sales) {
  sqlite3* db = nullptr;
  if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) return false;
  // The running server has the same file open. Up to ten seconds of waiting on its locks is
  // allowed instead of failing at once.
  sqlite3_busy_timeout(db, 10000);
  const std::string n = std::to_string(sales);
  const std::string b = std::to_string(shop);
  // One script in one IMMEDIATE transaction. It builds a temp table of 1..n and numbers the shop's
  // products k from 1. It then inserts n sales with ids from 1000001, clients rotating over 300
  // names and 97 numbers, and one sale every i*7 minutes after a fixed start. Each sale gets two
  // lines on consecutive products. With 300 products and i=150, k=1+300%300=1 and k=1+301%300=2.
  // Each line is 1500, so the sale total is 3000.
  const std::string sql =
      "BEGIN IMMEDIATE;"
      "CREATE TEMP TABLE seq AS WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
      "WHERE i < " +
      n +
      ") SELECT i FROM s;"
      "CREATE TEMP TABLE shop_products AS SELECT id, row_number() OVER (ORDER BY id) AS k, "
      "nom FROM produits WHERE boutique_id = " +
      b +
      ";"
      "INSERT INTO ventes (id, boutique_id, user_id, client_nom, client_numero, date_vente, "
      "montant_total, type_paiement, moyen_paiement, montant_recu, statut) "
      "SELECT i + 1000000, " +
      b +
      ", (SELECT id FROM users WHERE role = 'admin' LIMIT 1), "
      "'Client ' || (i % 300), '70 00 ' || (i % 97), "
      "strftime('%Y-%m-%dT%H:%M:%fZ', '2025-01-01', '+' || (i * 7) || ' minutes'), 3000, "
      "'contant', 'especes', 3000, 'payee' FROM seq;"
      "INSERT INTO detail_ventes (vente_id, produit_id, nom_produit, quantite_milliemes, "
      "quantite_initiale, prix_base, prix_unitaire, montant_total, prix_achat) "
      "SELECT i + 1000000, p.id, p.nom, 1000, 1000, 1500, 1500, 1500, 1000 FROM seq "
      "JOIN shop_products p ON p.k = 1 + (i * 2) % (SELECT COUNT(*) FROM shop_products) "
      "UNION ALL SELECT i + 1000000, p.id, p.nom, 1000, 1000, 1500, 1500, 1500, 1000 FROM seq "
      "JOIN shop_products p ON p.k = 1 + (i * 2 + 1) % (SELECT COUNT(*) FROM shop_products);"
      "COMMIT;";
  // SQLite allocates error only on failure, and sqlite3_free accepts null, so it is freed in every
  // case.
  char* error = nullptr;
  const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
  if (!ok) std::fprintf(stderr, "SQL : %s\n", error ? error : "?");
  sqlite3_free(error);
  sqlite3_close(db);
  return ok;
}

// Takes the vector by value, since percentile consumes its copy.
double median(std::vector<double> values) { return bench::percentile(std::move(values), 0.5); }

}  // namespace

int main(int argc, char** argv) {
  std::string server = tobaro::testing::server_binary();
  int sales = 50000;
  int runs = 5;
  int corrections = 50;
  // Flags come in pairs. A trailing flag without a value is ignored, and so are unknown flags.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--server") server = argv[i + 1];
    if (flag == "--sales") sales = std::stoi(argv[i + 1]);
    if (flag == "--runs") runs = std::stoi(argv[i + 1]);
    if (flag == "--corrections") corrections = std::stoi(argv[i + 1]);
  }

  // In order: the server, an owner, a catalogue of 300 products, then the sales written straight
  // into its file. Any failure exits 1.
  bench::BenchService service(server);
  auto& client = service.client();
  const auto owner = bench::provision_owner(client);
  if (!owner) return 1;
  if (!bench::seed_catalogue(service.database(), owner->shop, 300)) return 1;
  if (!seed_sales(service.database(), owner->shop, sales)) return 1;

  std::vector<double> list_ms;
  std::size_t bytes = 0;
  // Each run times one full GET at the client and must answer 200. The body size of the last run
  // is kept and printed in MiB.
  for (int run = 0; run < runs; ++run) {
    const auto started = Clock::now();
    const auto answer = client.get("/api/historique", owner->headers());
    list_ms.push_back(ms_since(started));
    if (answer.status != 200) {
      std::fprintf(stderr, "historique : statut %d\n", answer.status);
      return 1;
    }
    bytes = answer.body.size();
  }
  // A percentile of 1.0 is printed as the maximum.
  std::printf(
      "GET /api/historique, %d ventes : médiane %.0f ms, max %.0f ms (%.1f Mo ; objectif "
      "< 400 ms)\n",
      sales, median(list_ms), bench::percentile(list_ms, 1.0),
      static_cast<double>(bytes) / (1024 * 1024));

  // Sales of one product recorded through the service, then corrected or cancelled.
  const auto products = client.get("/api/produits", owner->headers());
  const json catalogue = json::parse(products.body, nullptr, false);
  if (!catalogue.is_array() || catalogue.empty()) return 1;
  json product = catalogue[0];
  // Every correction and cancellation uses the first catalogue product at this price.
  const std::int64_t prix = product["stock"]["prix_vente"].get<std::int64_t>();
  std::vector<std::int64_t> ids;
  // Makes 2*corrections sales of two units each. Even positions in ids are later returned and odd
  // ones cancelled.
  for (int i = 0; i < 2 * corrections; ++i) {
    const json body = bench::cash_sale(json::array({bench::cart_line(product, prix, 2)}), 2 * prix,
                                       bench::utc_now("%Y-%m-%d"));
    const json done = bench::post_json(client, "/api/ventes", body, owner->headers());
    if (done["_status"] != 201) {
      std::fprintf(stderr, "vente : %s\n", done.dump().c_str());
      return 1;
    }
    ids.push_back(done["venteID"]);
  }
  std::vector<double> return_ms;
  std::vector<double> cancel_ms;
  for (int i = 0; i < corrections; ++i) {
    // Returns one of the two units of sale ids[2i], at the price it was sold.
    const json body{{"vente_id", ids[2 * i]},
                    {"produits",
                     {{{"produit", {{"id", product["id"]}}},
                       {"quantite", 1},
                       {"prix_unitaire", prix},
                       {"remise", 0}}}},
                    {"montant_total", prix},
                    {"remise", 0}};
    // The return and the cancellation are timed apart. Both statuses are checked only after both
    // requests have run.
    auto started = Clock::now();
    const json returned = bench::post_json(client, "/api/retourvente", body, owner->headers());
    return_ms.push_back(ms_since(started));
    started = Clock::now();
    const json cancelled =
        bench::post_json(client, "/api/annulevente/" + std::to_string(ids[2 * i + 1]),
                         json::object(), owner->headers());
    cancel_ms.push_back(ms_since(started));
    if (returned["_status"] != 200 || cancelled["_status"] != 200) {
      std::fprintf(stderr, "retour %s / annulation %s\n", returned.dump().c_str(),
                   cancelled.dump().c_str());
      return 1;
    }
  }
  std::printf(
      "retour : médiane %.1f ms, p95 %.1f ms ; annulation : médiane %.1f ms, p95 %.1f ms "
      "(objectif < 20 ms chacun)\n",
      median(return_ms), bench::percentile(return_ms, 0.95), median(cancel_ms),
      bench::percentile(cancel_ms, 0.95));
  return 0;
}
