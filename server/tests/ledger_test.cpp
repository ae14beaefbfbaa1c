/*
 * Checks post_entry on a freshly migrated and seeded SQLite file holding two shops. A balanced
 * entry gets a piece number per journal and year, each malformed entry is refused with 422 and
 * leaves no row or number behind, a closed fiscal year takes no entry while the current one opens
 * on first use, and a failure later in the same write undoes the posted entry. Every post runs
 * inside db_.write, so a throw from post_entry or after it rolls back all it wrote.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/seed.hpp"
#include "db/database.hpp"
#include "db/schema.hpp"
#include "http/errors.hpp"
#include "modules/fiscal_years/repository.hpp"
#include "modules/ledger/posting.hpp"
#include "modules/shops/service.hpp"
#include "support/temp_dir.hpp"
#include "util/time.hpp"

namespace tobaro::ledger {
namespace {

class LedgerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Migrations first, then reference data, then the rows below, since each step writes into
    // tables the one before provides.
    db::migrate(db_, db::schema_migrations());
    app::seed_reference_data(db_);
    db_.write([&](db::Connection& c) {
      c.exec("INSERT INTO accounts (name) VALUES ('Compte A'), ('Compte B')");
      shop_ = shops::create_shop(c, 1, {.nom = "Centre", .nature_id = 1});
      other_shop_ = shops::create_shop(c, 2, {.nom = "Ailleurs", .nature_id = 1});
      // An account that exists only in the other shop, used to check that an entry cannot reach
      // into another shop's chart.
      c.exec(
          "INSERT INTO comptes (boutique_id, numero, libelle, classe, type, sens_normal) "
          "VALUES (" +
          std::to_string(other_shop_) + ", '571900', 'Caisse annexe', 5, 'actif', 'debit')");
      // Found by number in the shop's own chart; no insert above adds them, so the test relies on
      // shop creation providing accounts 571 and 701.
      caisse_ = account_id(c, shop_, "571");
      ventes_ = account_id(c, shop_, "701");
      foreign_ = account_id(c, other_shop_, "571900");
    });
  }

  // Debits the cash account and credits sales by the same amount, so the entry is balanced by
  // construction and each test breaks one rule at a time. The date defaults to today in UTC,
  // inside the current fiscal year.
  Entry sale(std::int64_t amount, std::string date = util::today_utc()) const {
    return Entry{.boutique_id = shop_,
                 .journal_code = "VT",
                 .date_ecriture = std::move(date),
                 .libelle = "Vente comptant",
                 .lignes = {{.compte_id = caisse_, .debit = amount},
                            {.compte_id = ventes_, .credit = amount}},
                 .source_type = "vente",
                 .source_id = 42};
  }

  std::int64_t count(const std::string& table) {
    return db_.read([&](db::Connection& c) {
      // The table name is pasted into the SQL and is only ever given as a fixed literal.
      auto s = c.prepare("SELECT COUNT(*) FROM " + table);
      s.step();
      return s.int64(0);
    });
  }

  testing::TempDir dir_;
  // Declared after dir_, so the temporary directory exists before the database opens its file,
  // members being built in declaration order.
  db::Database db_{{.path = dir_ / "db.sqlite", .readers = 1}};
  std::int64_t shop_ = 0;
  std::int64_t other_shop_ = 0;
  std::int64_t caisse_ = 0;
  std::int64_t ventes_ = 0;
  std::int64_t foreign_ = 0;
};

TEST_F(LedgerTest, ABalancedEntryIsNumberedPerJournalAndYear) {
  const int year = util::current_year_utc();
  const auto first = db_.write([&](db::Connection& c) { return post_entry(c, sale(15000)); });
  const auto second = db_.write([&](db::Connection& c) { return post_entry(c, sale(2500)); });
  EXPECT_EQ(first.numero_piece, "VT-" + std::to_string(year) + "-00001");
  EXPECT_EQ(second.numero_piece, "VT-" + std::to_string(year) + "-00002");
  // Only the journal and the first line's label change, so OD starts its own sequence at 00001
  // while VT is at 00002.
  Entry manual = sale(700);
  manual.journal_code = "OD";
  manual.lignes[0].libelle = "Apport en caisse";
  EXPECT_EQ(db_.write([&](db::Connection& c) { return post_entry(c, manual); }).numero_piece,
            "OD-" + std::to_string(year) + "-00001");
  EXPECT_EQ(count("ecritures"), 3);
  EXPECT_EQ(count("ecriture_lignes"), 6);
  // Entry 3 is the OD one; its first line keeps its own label, while the second, given none, takes
  // the entry's label "Vente comptant".
  const auto labels = db_.read([&](db::Connection& c) {
    auto s = c.prepare(
        "SELECT group_concat(libelle, '|') FROM ecriture_lignes WHERE "
        "ecriture_id = " +
        std::to_string(3));
    s.step();
    return s.text(0);
  });
  EXPECT_EQ(labels, "Apport en caisse|Vente comptant");
}

TEST_F(LedgerTest, ARefusedEntryWritesNothingAndGivesItsNumberBack) {
  const int year = util::current_year_utc();
  struct Case {
    std::string name;
    std::function<void(Entry&)> change;
    std::string text;
  };
  // Each case changes one thing in a 15000 sale: a third line with neither debit nor credit gets
  // the same refusal as a line with both, and another shop's account is refused as unknown.
  const Case cases[] = {
      {"déséquilibrée", [](Entry& e) { e.lignes[1].credit = 14999; },
       "L'écriture n'est pas équilibrée."},
      {"une ligne", [](Entry& e) { e.lignes.pop_back(); },
       "Une écriture comporte au moins deux lignes."},
      {"deux côtés", [](Entry& e) { e.lignes[0].credit = 1; },
       "Chaque ligne porte soit un débit, soit un crédit."},
      {"ligne nulle", [](Entry& e) { e.lignes.push_back({.compte_id = e.lignes[0].compte_id}); },
       "Chaque ligne porte soit un débit, soit un crédit."},
      {"négatif",
       [](Entry& e) {
         e.lignes[0].debit = -15000;
         e.lignes[1].credit = -15000;
       },
       "Les montants ne peuvent pas être négatifs."},
      {"énorme",
       [](Entry& e) {
         e.lignes[0].debit = kMaxLineAmount + 1;
         e.lignes[1].credit = kMaxLineAmount + 1;
       },
       "Montant trop élevé sur une ligne de l'écriture."},
      {"compte inconnu", [](Entry& e) { e.lignes[0].compte_id = 999999; },
       "Compte inconnu sur une ligne de l'écriture."},
      {"compte d'une autre boutique", [this](Entry& e) { e.lignes[0].compte_id = foreign_; },
       "Compte inconnu sur une ligne de l'écriture."},
      {"journal inconnu", [](Entry& e) { e.journal_code = "XX"; }, "Journal inconnu : « XX »."},
      {"date impossible", [](Entry& e) { e.date_ecriture = "2025-02-30"; },
       "La date de l'écriture n'est pas valide."},
      {"sans libellé", [](Entry& e) { e.libelle = "  "; },
       "Le libellé de l'écriture est obligatoire."},
      {"année absente", [year](Entry& e) { e.date_ecriture = std::to_string(year - 3) + "-05-01"; },
       "L'exercice " + std::to_string(year - 3) + " n'est pas ouvert pour cette boutique."},
  };
  for (const auto& c : cases) {
    Entry entry = sale(15000);
    c.change(entry);
    try {
      db_.write([&](db::Connection& conn) { post_entry(conn, entry); });
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const http::ApiError& error) {
      EXPECT_EQ(error.status(), 422) << c.name;
      EXPECT_EQ(error.text(), c.text) << c.name;
    }
  }
  // After every refusal there is no entry, line or sequence row, and the next good sale still gets
  // 00001, so a refused entry uses up no number.
  EXPECT_EQ(count("ecritures"), 0);
  EXPECT_EQ(count("ecriture_lignes"), 0);
  EXPECT_EQ(count("piece_sequences"), 0);
  EXPECT_EQ(db_.write([&](db::Connection& c) { return post_entry(c, sale(15000)); }).numero_piece,
            "VT-" + std::to_string(year) + "-00001");
}

TEST_F(LedgerTest, AClosedYearTakesNoEntryAndTheCurrentOneOpensItself) {
  const int year = util::current_year_utc();
  db_.write([&](db::Connection& c) {
    // With every fiscal year deleted, last year is added as inactive, so its last day is refused
    // as closed while today's date finds no year and opens one.
    c.exec("DELETE FROM annees_vente");
    fiscal_years::insert(c, shop_, year - 1, /*is_active=*/false);
  });
  try {
    db_.write(
        [&](db::Connection& c) { post_entry(c, sale(100, std::to_string(year - 1) + "-12-31")); });
    ADD_FAILURE() << "closed year accepted";
  } catch (const http::ApiError& error) {
    EXPECT_EQ(error.text(), "L'exercice " + std::to_string(year - 1) + " est clôturé.");
  }
  db_.write([&](db::Connection& c) { post_entry(c, sale(100)); });
  const auto opened =
      db_.read([&](db::Connection& c) { return fiscal_years::find_by_year(c, shop_, year); });
  ASSERT_TRUE(opened.has_value());
  EXPECT_TRUE(opened->is_active);
}

TEST_F(LedgerTest, AnOperationThatFailsAfterPostingTakesItsEntryWithIt) {
  EXPECT_THROW(db_.write([&](db::Connection& c) {
    post_entry(c, sale(5000));
    // The operation's own write fails after its entry was posted.
    c.exec(
        "INSERT INTO ecriture_lignes (ecriture_id, compte_id, libelle, debit) "
        "VALUES (999, 1, 'x', 5)");
  }),
               db::SqliteError);
  // The entry, its lines and its sequence row are all gone, undone with the failed write.
  EXPECT_EQ(count("ecritures"), 0);
  EXPECT_EQ(count("ecriture_lignes"), 0);
  EXPECT_EQ(count("piece_sequences"), 0);
}

}  // namespace
}  // namespace tobaro::ledger
