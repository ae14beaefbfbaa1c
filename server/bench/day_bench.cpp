// In-process cost of a shop's day on a busy day and a long history, without the network: the
// cash session's figures of a day of 2 000 sales (two lines each, every means of payment, a
// fifth on credit), 300 installments and 100 expenses; its closing (the whole transaction,
// synchronous FULL, discrepancy booked); and the first page of the report list over three
// years of closed days.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/seed.hpp"
#include "db/database.hpp"
#include "db/schema.hpp"
#include "modules/closings/encoding.hpp"
#include "modules/closings/service.hpp"
#include "modules/shops/service.hpp"
#include "util/time.hpp"
#include "util/zone_time.hpp"

namespace {

using namespace tobaro;

// Sizes of the seeded day and history. kSales also fixes the sale ids 1 to 2000 that the detail
// lines and the installments below point at, since the table starts empty.
constexpr int kSales = 2000;
constexpr int kInstallments = 300;
constexpr int kExpenses = 100;
constexpr int kHistoryDays = 3 * 365;

// A temporary shop with a fully seeded database, built once and shared by every benchmark of the
// process through shared_shop. service is built over *db, so db must outlive it.
struct DayShop {
  std::filesystem::path dir;
  std::unique_ptr<db::Database> db;
  std::shared_ptr<closings::ClosingService> service;
  std::int64_t shop = 0;
  std::string today;

  DayShop() {
    // The process id in the directory name gives each running process its own directory.
    dir =
        std::filesystem::temp_directory_path() / ("tobaro-day-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    db = std::make_unique<db::Database>(db::DatabaseOptions{.path = dir / "db.sqlite"});
    // Migrations run before the reference data and the rows below, which all rely on their tables.
    db::migrate(*db, db::schema_migrations());
    app::seed_reference_data(*db);
    // create_shop is passed account 1, which is the account inserted just before it in the fresh
    // database. The new shop's id is returned out of the write.
    shop = db->write([](db::Connection& c) {
      c.exec("INSERT INTO accounts (name) VALUES ('Banc')");
      return shops::create_shop(c, 1, {.nom = "Boutique Banc", .nature_id = 1});
    });
    today = util::today_utc();
    // Today's day number, used to step back one day at a time for the history. The dereference
    // takes for granted that today_utc yields a day days_of_day can read.
    const std::int64_t today_days = *util::days_of_day(today);
    db->write([&](db::Connection& c) {
      c.exec(fmt::format(
          "INSERT INTO users (account_id, name, email, password_hash, role, boutique_id) "
          "VALUES (1, 'Caissier Banc', 'banc@exemple.com', 'x', 'admin', {})",
          shop));
      c.exec(fmt::format(
          "INSERT INTO categories (boutique_id, nom, nom_cle) VALUES ({}, 'Banc', 'banc')", shop));
      c.exec(
          fmt::format("INSERT INTO produits (boutique_id, categorie_id, nom, nom_cle) "
                      "SELECT {0}, id, 'Riz', 'riz' FROM categories WHERE boutique_id = {0}",
                      shop));
      static constexpr const char* kMethods[] = {"especes", "wave", "orange_money", "moov_money",
                                                 "carte"};
      // Sale i gets id i+1, as the detail lines assume. Every fifth sale (i%5==4) is on credit
      // with 1000 paid up front; the others are paid outright. For example, i=4 gives a total of
      // 2000+4*500=4000, with 1000 paid and 3000 remaining.
      for (int i = 0; i < kSales; ++i) {
        const bool credit = i % 5 == 4;
        const int total = 2000 + (i % 17) * 500;
        c.exec(fmt::format(
            "INSERT INTO ventes (boutique_id, user_id, client_nom, date_vente, montant_total, "
            "type_paiement, moyen_paiement, montant_avance, montant_restant, statut) VALUES "
            "({}, 1, 'ANONYME', '{}', {}, '{}', '{}', {}, {}, '{}')",
            shop, today, total, credit ? "credit" : "contant", credit ? "credit" : kMethods[i % 4],
            credit ? 1000 : 0, credit ? total - 1000 : 0, credit ? "credit" : "payee"));
        // Two lines of half the total each, with a purchase price of a third of it. The total is
        // 2000 plus a multiple of 500, so it is always even and the halves add back to it.
        for (int l = 0; l < 2; ++l) {
          c.exec(fmt::format(
              "INSERT INTO detail_ventes (vente_id, produit_id, nom_produit, quantite_milliemes, "
              "quantite_initiale, prix_base, prix_unitaire, montant_total, prix_achat) VALUES "
              "({}, 1, 'Riz', 1000, 1000, {}, {}, {}, {})",
              i + 1, total / 2, total / 2, total / 2, total / 3));
        }
      }
      // Installment i goes to sale 5*(i%400)+5. With i below 300 this gives 5, 10, and so on up to
      // 1500, the ids of credit sales (i%5==4 gives id i+1, a multiple of 5).
      for (int i = 0; i < kInstallments; ++i) {
        static constexpr const char* kModes[] = {"Espèces", "Mobile Money", "Virement", "Chèque"};
        c.exec(fmt::format(
            "INSERT INTO paiements_credit (boutique_id, vente_id, montant, date_paiement, "
            "mode_paiement) VALUES ({}, {}, 100, '{}', '{}')",
            shop, 5 * (i % 400) + 5, today, kModes[i % 4]));
      }
      for (int i = 0; i < kExpenses; ++i) {
        c.exec(fmt::format(
            "INSERT INTO depenses (boutique_id, type, montant, mode_paiement, date_depense) "
            "VALUES ({}, 'transport', 250, '{}', '{}')",
            shop, i % 2 ? "especes" : "wave", today));
      }
      // Three years of closed days before today.
      for (int d = 1; d <= kHistoryDays; ++d) {
        const std::string day = util::day_of_days(today_days - d);
        // In the format strings, '{{}}' writes the literal '{}' for figures and billetage. Report
        // d gets id d in the fresh table, and the closing row below reuses d as its rapport_id and
        // its Z ticket number.
        c.exec(fmt::format(
            "INSERT INTO rapports_journaliers (boutique_id, jour, chiffres, total_ventes, "
            "total_depenses, benefice_net, nombre_ventes, nombre_depenses) VALUES "
            "({}, '{}', '{{}}', 500000, 20000, 100000, 300, 4)",
            shop, day));
        c.exec(fmt::format(
            "INSERT INTO clotures_caisse (rapport_id, boutique_id, jour, numero_ticket_z, "
            "fond_de_caisse, solde_theorique, total_especes_physique, ecart_caisse, billetage, "
            "chiffres, user_id, created_at) VALUES ({}, {}, '{}', {}, 0, 300000, 300000, 0, "
            "'{{}}', '{{}}', 1, '{}T20:00:00.000Z')",
            d, shop, day, d, day));
      }
    });
    // The service is built after all the seeding, over the same database.
    service = std::make_shared<closings::ClosingService>(*db, nullptr);
  }
  // The service goes first, then the database it refers to, then the directory. A failure to
  // remove is swallowed into ignored rather than thrown from the destructor.
  ~DayShop() {
    service.reset();
    db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

// A function-local static: the shop is seeded on first use by whichever benchmark runs first, and
// torn down at process exit.
DayShop& shared_shop() {
  static DayShop shop;
  return shop;
}

void SessionFigures(benchmark::State& state) {
  DayShop& s = shared_shop();
  std::int64_t net = 0;
  // Each iteration computes today's session and serialises it to JSON. The counter keeps the net
  // sales of the last iteration, showing the seeded day was read.
  for (auto _ : state) {
    const auto status = s.service->session(s.shop, s.today);
    net = status.figures.ventes_net;
    benchmark::DoNotOptimize(domain::dump_json(closings::session_to_json(status)));
  }
  state.counters["ventes_net"] = static_cast<double>(net);
}
// Each benchmark runs its iterations for at least two seconds.
BENCHMARK(SessionFigures)->Unit(benchmark::kMillisecond)->MinTime(2);

void Closing(benchmark::State& state) {
  DayShop& s = shared_shop();
  const domain::AuthContext caller{.user_id = 1, .role = domain::Role::admin};
  // The same input is closed on every iteration, with a count of 150 under key "10000" in
  // billetage.
  closings::ClosingInput input{.date = s.today, .fond_de_caisse = 10000, .notes = "Banc"};
  input.billetage["10000"] = 150;
  for (auto _ : state) {
    state.PauseTiming();
    // An untimed reset of the previous iteration's closing. Entry lines go first, then the
    // closing's link to its entry is cleared, then the entries and today's closing row. This order
    // leaves no row pointing at a deleted one, and lets close() run for today again.
    s.db->write([&](db::Connection& c) {
      c.exec(
          "DELETE FROM ecriture_lignes WHERE ecriture_id IN (SELECT id FROM ecritures WHERE "
          "source_type = 'cloture')");
      c.exec("UPDATE clotures_caisse SET ecriture_id = NULL WHERE jour = '" + s.today + "'");
      c.exec("DELETE FROM ecritures WHERE source_type = 'cloture'");
      c.exec("DELETE FROM clotures_caisse WHERE jour = '" + s.today + "'");
    });
    state.ResumeTiming();
    // Only close() is timed. On the first iteration there is no earlier closing of today to
    // remove.
    benchmark::DoNotOptimize(s.service->close(caller, s.shop, input));
  }
}
BENCHMARK(Closing)->Unit(benchmark::kMillisecond)->MinTime(2);

void ReportList(benchmark::State& state) {
  DayShop& s = shared_shop();
  std::int64_t total = 0;
  for (auto _ : state) {
    // First page of 20 reports. page.total counts all of the shop's reports, over a thousand from
    // the history alone.
    const auto page = s.service->reports(s.shop, {}, 1, 20);
    total = page.total;
    benchmark::DoNotOptimize(domain::dump_json(closings::reports_to_json(page, 1, 20)));
  }
  state.counters["rapports"] = static_cast<double>(total);
}
BENCHMARK(ReportList)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
