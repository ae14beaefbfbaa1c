// In-process cost of the credit views on a shop of 30 000 credit sales (5 000 customers, one
// line each, a third of them settled, ages spread over 120 days), without the network: the
// credit list (query and hand-written JSON), the aged balance (query, grouping, reminders and
// JSON), one installment (its whole transaction, synchronous FULL), and the three documents of
// a 10-line sale drawn from plain data.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/seed.hpp"
#include "db/database.hpp"
#include "db/schema.hpp"
#include "modules/credits/encoding.hpp"
#include "modules/credits/service.hpp"
#include "modules/documents/pdf_canvas.hpp"
#include "modules/documents/statement_layout.hpp"
#include "modules/shops/service.hpp"
#include "util/time.hpp"
#include "util/zone_time.hpp"

namespace {

using namespace tobaro;

constexpr int kSales = 30000;  // two in three still owe: 20 000 open files
constexpr int kCustomers = 5000;

// A temporary shop with kCustomers clients and kSales one-line credit sales. It is built once and
// shared by every benchmark.
struct CreditShop {
  std::filesystem::path dir;
  std::unique_ptr<db::Database> db;
  std::shared_ptr<credits::CreditService> service;
  std::int64_t shop = 0;
  std::int64_t big_sale = 0;  // owes enough for every installment the benchmark makes

  CreditShop() {
    dir = std::filesystem::temp_directory_path() /
          ("tobaro-credit-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    db = std::make_unique<db::Database>(db::DatabaseOptions{.path = dir / "db.sqlite"});
    db::migrate(*db, db::schema_migrations());
    app::seed_reference_data(*db);
    shop = db->write([](db::Connection& c) {
      c.exec("INSERT INTO accounts (name) VALUES ('Banc')");
      return shops::create_shop(c, 1, {.nom = "Boutique Banc", .nature_id = 1});
    });
    // Days since the Unix epoch; the sales are dated back from this day.
    const std::int64_t today = util::unix_now() / 86400;
    db->write([&](db::Connection& c) {
      // User 1 is the cashier that every sale names.
      c.exec(fmt::format(
          "INSERT INTO users (account_id, name, email, password_hash, role, boutique_id) "
          "VALUES (1, 'Caissier Banc', 'banc@exemple.com', 'x', 'admin', {})",
          shop));
      c.exec(fmt::format(
          "INSERT INTO categories (boutique_id, nom, nom_cle) VALUES ({}, 'Banc', 'banc')", shop));
      // The single product; each detail line points at produit_id 1.
      c.exec(
          fmt::format("INSERT INTO produits (boutique_id, categorie_id, nom, nom_cle) "
                      "SELECT {0}, id, 'Riz parfumé 25 kg', 'riz parfumé 25 kg' FROM categories "
                      "WHERE boutique_id = {0} AND nom = 'Banc'",
                      shop));
      // Clients go in in order on a fresh database, so sale i's client_id 1 + i % kCustomers lines
      // up with the name 'Client n° i % kCustomers'. Client 1234 gets phone '70 00 12 34' and key
      // '22370001234'.
      for (int i = 0; i < kCustomers; ++i) {
        c.exec(
            fmt::format("INSERT INTO clients (boutique_id, nom, telephone, telephone_cle) "
                        "VALUES ({}, 'Client n° {}', '70 {:02} {:02} {:02}', '22370{:06}')",
                        shop, i, i / 10000 % 100, i / 100 % 100, i % 100, i));
      }
      for (int i = 0; i < kSales; ++i) {
        // Ages cycle over 120 days: sale i is dated i % 120 days ago and falls due 30 days later.
        const std::string day = util::day_of_days(today - i % 120);
        // Totals cycle over 37 values from 5000: i = 40 gives 6500 and, after the 1000 advance,
        // owes 5500. A sale owes 0 and is marked payee when i % 3 == 0.
        const int total = 5000 + (i % 37) * 500;
        const int restant = i % 3 == 0 ? 0 : total - 1000;
        c.exec(fmt::format(
            "INSERT INTO ventes (boutique_id, user_id, client_id, client_nom, client_numero, "
            "date_vente, montant_total, type_paiement, moyen_paiement, montant_avance, "
            "montant_restant, statut, date_echeance) VALUES ({}, 1, {}, 'Client n° {}', '', "
            "'{}T10:00:00.000Z', {}, 'credit', 'credit', 1000, {}, '{}', '{}')",
            shop, 1 + i % kCustomers, i % kCustomers, day, total, restant,
            restant > 0 ? "credit" : "payee", *util::add_days(day, 30)));
        // The detail rows assume sale ids run from 1 in insert order, so i + 1 is sale i.
        c.exec(fmt::format(
            "INSERT INTO detail_ventes (vente_id, produit_id, nom_produit, quantite_milliemes, "
            "quantite_initiale, prix_base, prix_unitaire, montant_total) "
            "VALUES ({}, 1, 'Riz parfumé 25 kg', 1000, 1000, {}, {}, {})",
            i + 1, total, total, total));
      }
      // Sale id 29999 (i = 29998, still on credit) becomes a debt of 999 999 999 000, so
      // installments of 1000 do not settle it however many iterations run.
      c.exec(
          fmt::format("UPDATE ventes SET montant_total = 1000000000000, montant_restant = "
                      "999999999000 WHERE id = {}",
                      kSales - 1));
    });
    // The same id as the sale updated above.
    big_sale = kSales - 1;
    service = std::make_shared<credits::CreditService>(*db);
  }
  // The service is released before the database it was built on, then the files are removed.
  ~CreditShop() {
    service.reset();
    db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

// Built on first use, before any timed loop begins.
CreditShop& shared_shop() {
  static CreditShop shop;
  return shop;
}

void CreditList(benchmark::State& state) {
  CreditShop& s = shared_shop();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Times the query and the JSON text together; the size of the last text becomes the byte
    // counter.
    const std::string text = credits::credit_rows_to_text(s.service->credit_sales(s.shop));
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["octets"] = static_cast<double>(bytes);
}
BENCHMARK(CreditList)->Unit(benchmark::kMillisecond)->MinTime(2);

void AgedBalance(benchmark::State& state) {
  CreditShop& s = shared_shop();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Times the query, the grouping and the text together, as the credit list does.
    const std::string text = credits::aging_to_text(s.service->aging(s.shop));
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["octets"] = static_cast<double>(bytes);
}
BENCHMARK(AgedBalance)->Unit(benchmark::kMillisecond)->MinTime(2);

void Installment(benchmark::State& state) {
  CreditShop& s = shared_shop();
  // An admin caller using user 1, as inserted above.
  const domain::AuthContext caller{.user_id = 1, .role = domain::Role::admin};
  for (auto _ : state) {
    // Each iteration commits a real installment, so the big sale's balance drops by 1000 on every
    // pass of the run.
    benchmark::DoNotOptimize(s.service->record_installment(
        caller, s.shop,
        credits::InstallmentRequest{
            .vente_id = s.big_sale, .montant = 1000, .mode = credits::InstallmentMode::especes}));
  }
}
BENCHMARK(Installment)->Unit(benchmark::kMillisecond)->MinTime(2);

// A fixed 10-line sale built from plain values; no database is read.
documents::SaleStatement sample(documents::StatementKind kind) {
  documents::SaleStatement s;
  s.kind = kind;
  s.vente_id = 42;
  s.date_vente = "2025-03-05T10:12:00.000Z";
  s.edite_le = "05/03/2025 10:15";
  s.annee_edition = 2025;
  s.boutique_nom = "Boutique Centre";
  s.boutique_adresse = "Avenue de la Nation, Bamako";
  s.boutique_telephone = "+223 70 00 00 00";
  s.client_nom = "Fatou Ndiaye";
  s.client_telephone = "77 123 45 67";
  s.caissier = "Awa";
  s.type_paiement = "credit";
  // Ten lines of 25000 each make up the 250000 total set below.
  for (int i = 0; i < 10; ++i) {
    s.lignes.push_back({.nom = fmt::format("Article « {} » de qualité", i),
                        .reference = fmt::format("#REF-{}", i),
                        .quantite = 2000,
                        .prix_unitaire = 12500,
                        .montant = 25000});
  }
  s.montant_total = 250000;
  s.montant_avance = 50000;
  // 250000 minus the 50000 advance and the two payments of 40000 leaves 120000.
  s.montant_restant = 120000;
  s.paiements = {{"2025-03-10", "Espèces", "", 40000},
                 {"2025-03-20", "Mobile Money", "Wave", 40000}};
  return s;
}

void Document(benchmark::State& state, documents::StatementKind kind) {
  // Static, so a single engine serves every document kind and every run.
  static documents::TextEngine text;
  const auto data = sample(kind);
  // An untimed render first, so the loop measures only repeat renders with the same engine and
  // data.
  documents::render_statement(text, data);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = documents::render_statement(text, data).size();
  state.counters["octets"] = static_cast<double>(bytes);
}
// One benchmark per document kind, with the kind passed as the extra argument.
BENCHMARK_CAPTURE(Document, recu_credit, documents::StatementKind::recu_credit)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Document, proforma, documents::StatementKind::proforma)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Document, bordereau, documents::StatementKind::bordereau)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
