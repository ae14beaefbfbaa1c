// Backup benchmark against a real tobaro-server: an account with N products (20 000) and S
// sales (50 000, each with two lines, its invoice, two stock movements and a balanced entry)
// seeded straight into the file, then GET /api/backup/download timed at the client with the
// service's memory before and after (the dump is streamed: its anonymous memory must stay
// flat whatever the size), then `tobaro-server restore` of the file into a new database.
//
//   tobaro_backup_bench [--server PATH] [--products 20000] [--sales 50000]
// Exits 1 when a step fails; the figures are printed for the report.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench_service.hpp"
#include "catalogue_seed.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace bench = tobaro::bench;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A field of /proc/PID/status in kB ("VmRSS", "RssAnon", "VmHWM").
long status_kb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

void print_memory(const char* when, pid_t pid) {
  std::printf("mémoire du service %s : RSS %ld kB (anonyme %ld kB), pic %ld kB\n", when,
              status_kb(pid, "VmRSS"), status_kb(pid, "RssAnon"), status_kb(pid, "VmHWM"));
}

// Sales as the service writes them, generated in SQL: the rows and their references are
// those of real sales, so the dump and the restore's reference check see a real shape.
bool seed_sales(const std::string& database, std::int64_t shop, int sales) {
  sqlite3* db = nullptr;
  if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) return false;
  sqlite3_busy_timeout(db, 10000);
  const std::string n = std::to_string(sales);
  const std::string b = std::to_string(shop);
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
      "INSERT INTO ventes (id, boutique_id, user_id, client_nom, date_vente, montant_total, "
      "type_paiement, moyen_paiement, montant_recu, statut) "
      "SELECT i, " +
      b +
      ", (SELECT id FROM users WHERE role = 'admin' LIMIT 1), 'ANONYME', "
      "strftime('%Y-%m-%dT%H:%M:%fZ', '2026-01-01', '+' || (i * 7) || ' minutes'), 3000, "
      "'contant', 'especes', 3000, 'payee' FROM seq;"
      "INSERT INTO detail_ventes (vente_id, produit_id, nom_produit, quantite_milliemes, "
      "quantite_initiale, prix_base, prix_unitaire, montant_total, prix_achat) "
      "SELECT i, p.id, p.nom, 1000, 1000, 1500, 1500, 1500, 1000 FROM seq "
      "JOIN shop_products p ON p.k = 1 + (i * 2) % (SELECT COUNT(*) FROM shop_products) "
      "UNION ALL SELECT i, p.id, p.nom, 1000, 1000, 1500, 1500, 1500, 1000 FROM seq "
      "JOIN shop_products p ON p.k = 1 + (i * 2 + 1) % (SELECT COUNT(*) FROM shop_products);"
      "INSERT INTO factures (id, boutique_id, numero, date_facture) SELECT i, " +
      b +
      ", "
      "'FAC-2026-' || printf('%05d', i), '2026-01-01' FROM seq;"
      "INSERT INTO mouvements_stock (boutique_id, produit_id, type, quantite_milliemes, date, "
      "prix_vente, prix_achat, source_type, source_id) SELECT " +
      b +
      ", produit_id, 'vente', "
      "1000, '2026-01-01', 1500, 1000, 'vente', vente_id FROM detail_ventes;"
      "INSERT INTO ecritures (id, boutique_id, journal_id, numero_piece, libelle, date_ecriture, "
      "source_type, source_id) SELECT i, " +
      b +
      ", (SELECT MIN(id) FROM journaux), "
      "'VT-' || i, 'Vente n° ' || i, '2026-01-01', 'vente', i FROM seq;"
      "INSERT INTO ecriture_lignes (ecriture_id, compte_id, libelle, debit, credit) "
      "SELECT i, (SELECT id FROM comptes WHERE numero = '571' AND boutique_id IS NULL), "
      "'Encaissement', 3000, 0 FROM seq UNION ALL "
      "SELECT i, (SELECT id FROM comptes WHERE numero = '701' AND boutique_id IS NULL), "
      "'Ventes', 0, 3000 FROM seq;"
      "COMMIT;";
  char* error = nullptr;
  const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
  if (!ok) std::fprintf(stderr, "SQL : %s\n", error ? error : "?");
  sqlite3_free(error);
  sqlite3_close(db);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string server = tobaro::testing::server_binary();
  int products = 20000;
  int sales = 50000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--server") server = argv[i + 1];
    if (flag == "--products") products = std::stoi(argv[i + 1]);
    if (flag == "--sales") sales = std::stoi(argv[i + 1]);
  }

  bench::BenchService service(server);
  auto& client = service.client();
  const auto owner = bench::provision_owner(client);
  if (!owner) return 1;
  const auto seeding = Clock::now();
  if (!bench::seed_catalogue(service.database(), owner->shop, products)) return 1;
  if (!seed_sales(service.database(), owner->shop, sales)) return 1;
  std::printf("%d produits et %d ventes insérés en %.1f s\n", products, sales,
              seconds_since(seeding));

  const pid_t pid = service.process().pid();
  // A small answer first, so the memory before is that of a service that has served.
  client.get("/api/backup/stats", owner->headers());
  print_memory("avant", pid);
  const auto started = Clock::now();
  const auto dump = client.get("/api/backup/download", owner->headers());
  const double dump_seconds = seconds_since(started);
  if (dump.status != 200 || !dump.body.ends_with("COMMIT;\n")) {
    std::fprintf(stderr, "téléchargement : statut %d, %zu octets\n", dump.status, dump.body.size());
    return 1;
  }
  print_memory("après", pid);
  std::printf("sauvegarde : %.2f s pour %.1f Mo (objectif < 5 s)\n", dump_seconds,
              static_cast<double>(dump.body.size()) / (1024 * 1024));

  const std::string file = service.database() + ".sauvegarde.sql";
  const std::string restored = service.database() + ".restauree.sqlite";
  std::ofstream(file, std::ios::binary) << dump.body;
  const auto restoring = Clock::now();
  const auto result = tobaro::testing::run_server_binary(
      {"restore", "--database", restored, "--from", file}, {}, std::chrono::seconds(300));
  const double restore_seconds = seconds_since(restoring);
  std::printf("restauration : %.2f s (objectif < 20 s) : %s", restore_seconds,
              result.output.c_str());
  std::remove(file.c_str());
  std::remove(restored.c_str());
  return result.exit_code == 0 ? 0 : 1;
}
