// The accounting statements over a year of a busy shop, in process: 100 sales a day (six
// payment ways, credit among them), ten installments, three expenses and a cash closing with
// its gap every day, written straight into an SQLite file as the postings write them
// (~42 000 entries, ~84 000 lines). Each statement is timed at the service and with its JSON
// writing (median of a few runs), then its PDF.
//
//   tobaro_accounting_bench [--runs 7]
// Prints the figures for the report.
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/seed.hpp"
#include "db/database.hpp"
#include "db/schema.hpp"
#include "modules/accounting/encoding.hpp"
#include "modules/accounting/service.hpp"
#include "modules/documents/accounting_reports.hpp"
#include "modules/documents/document_renderer.hpp"
#include "modules/shops/service.hpp"
#include "util/time.hpp"
#include "util/zone_time.hpp"

namespace {

using namespace tobaro;
using Clock = std::chrono::steady_clock;

// Runs the work `runs` times and returns the middle time after sorting. With an even count this is
// the upper middle: for 4 runs it is the third smallest. Every caller passes at least 1, because
// the vector must not be empty when indexed.
double median_ms(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Two writes: the first creates the owning account and the shop and returns its id. The second
// bulk-inserts a year of entries and their lines in SQL rather than through the postings.
std::int64_t seed(db::Database& db) {
  const std::int64_t shop = db.write([](db::Connection& c) {
    c.exec("INSERT INTO accounts (name) VALUES ('Banc')");
    return shops::create_shop(c, 1, {.nom = "Boutique Banc", .nature_id = 1});
  });
  db.write([&](db::Connection& c) {
    // Looks an account number up in the shared chart, whose rows have boutique_id NULL. The
    // resulting id is inlined into the generated SQL.
    const auto id = [&](const char* numero) {
      auto s = c.prepare("SELECT id FROM comptes WHERE numero = ?1 AND boutique_id IS NULL");
      s.bind(1, numero);
      s.step();
      return s.int64(0);
    };
    const auto journal = [&](const char* code) {
      auto s = c.prepare("SELECT id FROM journaux WHERE code = ?1");
      s.bind(1, code);
      s.step();
      return s.int64(0);
    };
    // kind: 0 sale, 1 installment, 2 expense, 3 closing; `n` per day over 365 days.
    const auto entries = [&](int kind, int per_day, const std::string& journal_id,
                             const std::string& debit_sql, const std::string& credit_sql,
                             const std::string& amount_sql, const char* source) {
      // For example, sales run at 100 a day, giving 36 500 entries. The four kinds give 36 500 + 3
      // 650 + 1 095 + 365 = 41 610 entries.
      const int n = per_day * 365;
      // Entry ids are (kind + 1) * 1 000 000 + i, so the kinds cannot collide while n stays under
      // a million. The date goes back (i - 1) / per_day days: with 100 a day, i from 1 to 100
      // falls today and i from 101 to 200 falls yesterday.
      c.exec(fmt::format(
          "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < {n}) "
          "INSERT INTO ecritures (id, boutique_id, journal_id, numero_piece, libelle, "
          "date_ecriture, source_type, source_id) SELECT {k} * 1000000 + i, {b}, {j}, "
          "'{src}-' || i, '{src} n° ' || i, date('now', '-' || ((i - 1) / {d}) || ' days'), "
          "'{src}', i FROM s",
          fmt::arg("n", n), fmt::arg("k", kind + 1), fmt::arg("b", shop), fmt::arg("j", journal_id),
          fmt::arg("src", source), fmt::arg("d", per_day)));
      // Each entry gets exactly two lines, one debit and one credit of the same amount expression
      // evaluated for the same i. Every entry therefore balances, and the trial balance and
      // balance sheet checks can expect equality.
      c.exec(fmt::format(
          "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < {n}) "
          "INSERT INTO ecriture_lignes (ecriture_id, compte_id, libelle, debit, credit) "
          "SELECT {k} * 1000000 + i, {dsql}, 'ligne', {a}, 0 FROM s UNION ALL "
          "SELECT {k} * 1000000 + i, {csql}, 'ligne', 0, {a} FROM s",
          fmt::arg("n", n), fmt::arg("k", kind + 1), fmt::arg("dsql", debit_sql),
          fmt::arg("csql", credit_sql), fmt::arg("a", amount_sql)));
    };
    // Sales rotate their debit over six accounts by i % 6, so each payment way gets one sale in
    // six.
    const std::string treasury = fmt::format(
        "CASE i % 6 WHEN 0 THEN {} WHEN 1 THEN {} WHEN 2 THEN {} WHEN 3 THEN {} WHEN 4 THEN {} "
        "ELSE {} END",
        id("571"), id("5521"), id("5522"), id("5523"), id("521"), id("411"));
    // Sale amounts cycle through 3000, 3100, up to 7900 as i % 50 goes from 0 to 49.
    entries(0, 100, std::to_string(journal("VT")), treasury, std::to_string(id("701")),
            "3000 + (i % 50) * 100", "vente");
    entries(1, 10, std::to_string(journal("CA")), std::to_string(id("571")),
            std::to_string(id("411")), "2000", "paiement_credit");
    // Expenses rotate their debit over three charge accounts by i % 3. Each one is paid from
    // account 571.
    const std::string charge = fmt::format("CASE i % 3 WHEN 0 THEN {} WHEN 1 THEN {} ELSE {} END",
                                           id("622"), id("661"), id("6052"));
    entries(2, 3, std::to_string(journal("CA")), charge, std::to_string(id("571")), "5000",
            "depense");
    // The closing gap alternates sides. Even i debits 658 and credits 571, while odd i debits 571
    // and credits 758, so the cash account sees both shortfalls and surpluses.
    entries(3, 1, std::to_string(journal("CA")),
            fmt::format("CASE i % 2 WHEN 0 THEN {} ELSE {} END", id("658"), id("571")),
            fmt::format("CASE i % 2 WHEN 0 THEN {} ELSE {} END", id("571"), id("758")), "100",
            "cloture");
  });
  return shop;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  // --runs is searched anywhere in the arguments. A non-numeric or non-positive value is clamped
  // to 1 by max.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  // The directory is named after the process id, so concurrent runs use separate database files.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tobaro-accounting-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Set to 1 if the statements do not balance. The timings are still printed.
  int status = 0;
  {
    // This inner scope closes the database before remove_all deletes its directory.
    db::Database db(db::DatabaseOptions{.path = dir / "db.sqlite"});
    db::migrate(db, db::schema_migrations());
    app::seed_reference_data(db);
    const std::int64_t shop = seed(db);
    accounting::AccountingService books(db);
    documents::DocumentRenderer renderer;
    renderer.warm_up();
    const accounting::Period all{};
    const auto lines = db.read([](db::Connection& c) {
      auto s = c.prepare("SELECT COUNT(*) FROM ecriture_lignes");
      s.step();
      return s.int64(0);
    });
    fmt::print("Écritures : une année, {} lignes\n", lines);
    documents::ReportHeading h{.boutique_nom = "Boutique Banc",
                               .annee = 2026,
                               .aujourd_hui = "15/12/2026",
                               .edite_le = "15/12/2026 12:00"};
    // These are declared outside the timed lambdas so the last run's results stay available. They
    // feed the balance check and the PDF renders below.
    accounting::TrialBalance t;
    accounting::IncomeStatement is;
    accounting::BalanceSheet bs;
    // The JSON text is built and discarded, so the figure covers the service call plus
    // serialisation.
    fmt::print("balance (service + JSON)          {:8.1f} ms\n", median_ms(runs, [&] {
                 t = books.trial_balance(shop, all);
                 (void)accounting::trial_balance_to_json(t).dump();
               }));
    fmt::print("compte de résultat                {:8.1f} ms\n", median_ms(runs, [&] {
                 is = books.income_statement(shop, all);
                 (void)accounting::income_statement_to_json(is).dump();
               }));
    fmt::print("bilan                             {:8.1f} ms\n", median_ms(runs, [&] {
                 bs = books.balance_sheet(shop, all);
                 (void)accounting::balance_sheet_to_json(bs).dump();
               }));
    // Checks the results of the last timed run of each statement.
    if (!t.is_equilibree || !bs.equilibre) {
      fmt::print("ÉCHEC : états non équilibrés\n");
      status = 1;
    }
    // Only the first page of 1000 lines is asked for. The ledger with both options set to nullopt
    // follows, for comparison.
    const accounting::LinePage page{.page = 1, .per_page = 1000};
    fmt::print("grand livre, une page de 1000     {:8.1f} ms\n", median_ms(runs, [&] {
                 (void)accounting::general_ledger_to_text(
                     books.general_ledger(shop, all, std::nullopt, page), page);
               }));
    accounting::GeneralLedger whole;
    fmt::print("grand livre entier                {:8.1f} ms\n", median_ms(runs, [&] {
                 whole = books.general_ledger(shop, all, std::nullopt, std::nullopt);
                 (void)accounting::general_ledger_to_text(whole, std::nullopt);
               }));
    fmt::print("journal, première page de 100     {:8.1f} ms\n", median_ms(runs, [&] {
                 (void)accounting::entry_page_to_json(books.entries(shop, {}));
               }));
    fmt::print("export FEC de l'année             {:8.1f} ms\n",
               median_ms(runs, [&] { (void)books.export_entries(shop, all); }));
    fmt::print("PDF balance                       {:8.1f} ms\n", median_ms(runs, [&] {
                 (void)renderer.report(documents::trial_balance_report(h, t));
               }));
    fmt::print("PDF compte de résultat            {:8.1f} ms\n", median_ms(runs, [&] {
                 (void)renderer.report(documents::income_statement_report(h, is));
               }));
    fmt::print("PDF bilan                         {:8.1f} ms\n", median_ms(runs, [&] {
                 (void)renderer.report(documents::balance_sheet_report(h, bs));
               }));
    // A month of the ledger and of the journal: what a printed page run is asked for.
    const accounting::Period month{.debut = util::day_of_days(util::unix_now() / 86400 - 30),
                                   .fin = ""};
    // The month's ledger and journal are fetched once, outside the timing, so the figures cover
    // only PDF rendering. Those renders are capped at three runs.
    const auto month_ledger = books.general_ledger(shop, month, std::nullopt, std::nullopt);
    fmt::print("PDF grand livre d'un mois ({} lignes) {:8.1f} ms\n", month_ledger.total_lines,
               median_ms(std::min(runs, 3), [&] {
                 (void)renderer.report(documents::ledger_report(h, month_ledger));
               }));
    accounting::EntryQuery q;
    q.period = month;
    const auto month_entries = books.journal(shop, q);
    fmt::print("PDF journal d'un mois ({} écritures) {:8.1f} ms\n", month_entries.size(),
               median_ms(std::min(runs, 3), [&] {
                 (void)renderer.report(documents::journal_report(h, month_entries));
               }));
  }
  // This runs after the scope above has closed the database, and it also removes any files SQLite
  // left beside db.sqlite.
  std::filesystem::remove_all(dir);
  return status;
}
