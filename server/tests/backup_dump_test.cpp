// The account dump in process: values written as SQL come back byte for byte, every table of
// the schema has a decision, and the dump reads one snapshot while another connection writes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "app/seed.hpp"
#include "db/database.hpp"
#include "db/schema.hpp"
#include "modules/backup/dump_writer.hpp"
#include "modules/backup/repository.hpp"
#include "modules/backup/service.hpp"
#include "support/temp_dir.hpp"

namespace tobaro::backup {
namespace {

using db::Connection;
using db::Database;

// typeof() and the hex of the value, which together tell any two SQLite values apart.
std::pair<std::string, std::string> identity(Connection& c, const std::string& expression) {
  auto s = c.prepare("SELECT typeof(v), hex(v) FROM (SELECT " + expression + " AS v)");
  s.step();
  return {s.text(0), s.text(1)};
}

TEST(DumpWriter, EveryKindOfValueLoadsBackAsItWasStored) {
  testing::TempDir dir;
  Connection c = Connection::open(dir / "values.sqlite", {});
  c.exec("CREATE TABLE t (v)");
  struct Case {
    const char* name;
    std::string insert;  // how the value is stored
  };
  const std::vector<Case> cases{
      {"plain text", "'Boutique Centre'"},
      {"quotes and accents", "'L''eau « fraîche » d''Abidjan'"},
      {"line breaks and SQL inside text",
       "'ligne 1' || char(10) || '); DROP TABLE t; -- ' || "
       "char(13, 10) || 'fin'"},
      {"empty text", "''"},
      {"text holding a NUL", "CAST(X'410042' AS TEXT)"},
      {"text that is not UTF-8", "CAST(X'C3FF41' AS TEXT)"},
      {"blob with zeros", "X'00FF0010'"},
      {"empty blob", "X''"},
      {"integer", "42"},
      {"smallest integer", "-9223372036854775808"},
      {"largest integer", "9223372036854775807"},
      {"real", "0.1"},
      {"whole real", "3.0"},
      {"negative zero", "-0.0"},
      {"large real", "1.7976931348623157e308"},
      {"tiny real", "4.9e-324"},
      {"infinite real", "9e999"},
      {"null", "NULL"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    c.exec("DELETE FROM t");
    c.exec("INSERT INTO t VALUES (" + test.insert + ")");
    auto row = c.prepare("SELECT v FROM t");
    ASSERT_TRUE(row.step());
    std::string literal;
    append_value(literal, row, 0);
    EXPECT_EQ(literal.find('\0'), std::string::npos);
    EXPECT_EQ(identity(c, literal), identity(c, test.insert)) << literal;
  }
}

TEST(DumpWriter, IdentifiersAndWholeRowsAreQuoted) {
  std::string out;
  append_identifier(out, R"(a"b)");
  EXPECT_EQ(out, R"("a""b")");
  testing::TempDir dir;
  Connection c = Connection::open(dir / "rows.sqlite", {});
  auto row = c.prepare("SELECT 1, 'x''y', NULL, X'01'");
  ASSERT_TRUE(row.step());
  out.clear();
  append_insert(out, "ventes", row);
  EXPECT_EQ(out, "INSERT INTO \"ventes\" VALUES(1,'x''y',NULL,X'01');\n");
}

class AccountDumpTest : public ::testing::Test {
 protected:
  AccountDumpTest() {
    db::migrate(db_, db::schema_migrations());
    app::seed_reference_data(db_);
    db_.write([](Connection& c) {
      c.exec(
          "INSERT INTO accounts (id, name) VALUES (1, 'Compte A'), (2, 'Compte B');"
          "INSERT INTO boutiques (id, account_id, nature_id, nom) VALUES "
          "(1, 1, (SELECT id FROM natures WHERE slug = 'default'), 'Alpha'),"
          "(2, 2, (SELECT id FROM natures WHERE slug = 'default'), 'Beta');"
          "INSERT INTO categories (id, boutique_id, nom, nom_cle, is_general) VALUES "
          "(1, 1, 'Général', 'général', 1), (2, 2, 'Général', 'général', 1);"
          "INSERT INTO produits (id, boutique_id, categorie_id, nom, nom_cle) VALUES "
          "(1, 1, 1, 'Riz', 'riz'), (2, 2, 2, 'Mil', 'mil');"
          "INSERT INTO stocks (produit_id, boutique_id, quantite_milliemes) VALUES "
          "(1, 1, 1000000), (2, 2, 1000000);");
    });
    // Enough sales for the dump to span many small parts.
    for (int i = 0; i < 400; ++i) record_sale(1);
  }

  // One sale as the service writes it: sale, line, movement and stock in one transaction.
  std::int64_t record_sale(std::int64_t produit) {
    return db_.write([&](Connection& c) {
      auto sale = c.prepare(
          "INSERT INTO ventes (boutique_id, client_nom, date_vente, montant_total, type_paiement, "
          "statut) SELECT boutique_id, 'ANONYME', '2026-01-02', 500, 'contant', 'payee' "
          "FROM produits WHERE id = ?1");
      sale.bind(1, produit).run();
      const std::int64_t id = c.last_insert_rowid();
      auto line = c.prepare(
          "INSERT INTO detail_ventes (vente_id, produit_id, nom_produit, quantite_milliemes, "
          "quantite_initiale, prix_base, prix_unitaire, montant_total) "
          "VALUES (?1, ?2, 'Riz', 1000, 1000, 500, 500, 500)");
      line.bind(1, id).bind(2, produit).run();
      auto movement = c.prepare(
          "INSERT INTO mouvements_stock (boutique_id, produit_id, type, quantite_milliemes, date, "
          "source_type, source_id) SELECT boutique_id, id, 'vente', 1000, '2026-01-02', "
          "'vente', ?2 FROM produits WHERE id = ?1");
      movement.bind(1, produit).bind(2, id).run();
      auto stock = c.prepare(
          "UPDATE stocks SET quantite_milliemes = quantite_milliemes - 1000 "
          "WHERE produit_id = ?1");
      stock.bind(1, produit).run();
      return id;
    });
  }

  std::string dump_all(AccountDump& dump) {
    std::string text;
    while (dump.next(text)) {
    }
    return text;
  }

  testing::TempDir dir_;
  Database db_{{.path = dir_ / "database.sqlite", .readers = 2}};
};

TEST_F(AccountDumpTest, EveryTableOfTheSchemaHasExactlyOneDecision) {
  const auto schema = db_.read([](Connection& c) { return read_schema(c); });
  std::set<std::string> tables;
  for (const auto& object : schema) {
    if (object.type == "table") tables.insert(object.name);
  }
  std::set<std::string> decided;
  for (const auto& decision : table_decisions()) {
    EXPECT_TRUE(decided.insert(std::string(decision.table)).second)
        << decision.table << " is decided twice";
  }
  // A table added by a migration without a decision fails here; so does a decision left
  // behind for a table that no longer exists.
  EXPECT_EQ(decided, tables);
  EXPECT_TRUE(missing_decisions(schema).empty());
}

TEST_F(AccountDumpTest, ATableWithoutADecisionStopsTheDumpBeforeAnyByte) {
  db_.write([](Connection& c) { c.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, t TEXT)"); });
  try {
    AccountDump dump(db_.open_reader(), 1);
    FAIL() << "the dump started";
  } catch (const std::logic_error& error) {
    EXPECT_NE(std::string(error.what()).find("notes"), std::string::npos) << error.what();
  }
}

TEST_F(AccountDumpTest, ASaleRecordedWhileTheDumpRunsIsWhollyOutOfIt) {
  AccountDump dump(db_.open_reader(), 1, 4096);
  std::string text;
  // Into the sales: their lines and movements are still to be read.
  while (text.find("INSERT INTO \"ventes\"") == std::string::npos) ASSERT_TRUE(dump.next(text));
  ASSERT_EQ(text.find("INSERT INTO \"detail_ventes\""), std::string::npos);
  const std::int64_t late = record_sale(1);
  while (dump.next(text)) {
  }
  const std::string id = std::to_string(late);
  EXPECT_EQ(text.find("INSERT INTO \"ventes\" VALUES(" + id + ","), std::string::npos);
  // Its line would name it as the second column, its movement as the source.
  EXPECT_EQ(text.find("VALUES(" + id + "," + id + ",1,'Riz'"), std::string::npos);
  EXPECT_EQ(text.find(",'vente'," + id + ","), std::string::npos);
  EXPECT_NE(text.find("INSERT INTO \"ventes\" VALUES(" + std::to_string(late - 1) + ","),
            std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 8), "COMMIT;\n");
}

TEST_F(AccountDumpTest, PartsStayNearTheirSizeAndHoldOnlyTheAccountsRows) {
  record_sale(2);
  AccountDump dump(db_.open_reader(), 1, 4096);
  std::string text;
  std::size_t largest = 0;
  bool more = true;
  while (more) {
    std::string part;
    more = dump.next(part);
    largest = std::max(largest, part.size());
    text += part;
  }
  // The schema goes out whole in one part; rows never push a part far past its size.
  EXPECT_LT(largest, 64 * 1024u);
  EXPECT_EQ(text.find("'Beta'"), std::string::npos);
  EXPECT_EQ(text.find("'Mil'"), std::string::npos);
  EXPECT_NE(text.find("'Alpha'"), std::string::npos);
}

}  // namespace
}  // namespace tobaro::backup
