#include "modules/backup/repository.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "db/database.hpp"
#include "db/migrations.hpp"
#include "db/schema.hpp"
#include "modules/backup/dump_writer.hpp"

namespace tobaro::backup {
namespace {

// Literal pasting keeps each condition one constant string.
#define TOBARO_IN_SHOPS "boutique_id IN (SELECT id FROM boutiques WHERE account_id = ?1)"

constexpr std::array kDecisions{
    TableDecision{"schema_migrations", RowScope::version, ""},
    TableDecision{"settings", RowScope::shared, ""},
    TableDecision{"accounts", RowScope::account, "id = ?1"},
    // Built-in natures have no account; an owner's own natures carry its account.
    TableDecision{"natures", RowScope::shared, "account_id IS NULL OR account_id = ?1"},
    TableDecision{"boutiques", RowScope::account, "account_id = ?1"},
    // With their password hashes, so that a restored copy can be signed into.
    TableDecision{"users", RowScope::account, "account_id = ?1"},
    TableDecision{"access_tokens", RowScope::never, ""},
    // Sign-in attempts by e-mail and address, whoever made them: nobody's business data.
    TableDecision{"connexion_echecs", RowScope::never, ""},
    TableDecision{"annees_vente", RowScope::account, TOBARO_IN_SHOPS},
    // The reference chart has no shop; a shop's own sub-accounts carry its id.
    TableDecision{"comptes", RowScope::shared, "boutique_id IS NULL OR " TOBARO_IN_SHOPS},
    TableDecision{"journaux", RowScope::shared, ""},
    TableDecision{"categories", RowScope::account, TOBARO_IN_SHOPS},
    TableDecision{"produits", RowScope::account, TOBARO_IN_SHOPS},
    // Product pictures, so that a restored copy shows them on any machine.
    TableDecision{"fichiers", RowScope::account, TOBARO_IN_SHOPS},
    TableDecision{"stocks", RowScope::account, TOBARO_IN_SHOPS},
    TableDecision{"reapprovisionnements", RowScope::account, TOBARO_IN_SHOPS},
    TableDecision{"mouvements_stock", RowScope::account, TOBARO_IN_SHOPS},
    TableDecision{"clients", RowScope::account, TOBARO_IN_SHOPS},
    TableDecision{"ventes", RowScope::account, TOBARO_IN_SHOPS},
    TableDecision{"detail_ventes", RowScope::account,
                  "vente_id IN (SELECT id FROM ventes WHERE " TOBARO_IN_SHOPS ")"},
    TableDecision{"factures", RowScope::account, TOBARO_IN_SHOPS},
    TableDecision{"mouvements_caisse", RowScope::account, TOBARO_IN_SHOPS},
    // The sales journal goes with its shops, chain intact: a restored copy verifies.
    TableDecision{"journal_ventes", RowScope::account, TOBARO_IN_SHOPS},
    TableDecision{"retours_vente", RowScope::account, TOBARO_IN_SHOPS},
    TableDecision{"retour_lignes", RowScope::account,
                  "retour_id IN (SELECT id FROM retours_vente WHERE " TOBARO_IN_SHOPS ")"},
    TableDecision{"ecritures", RowScope::account, TOBARO_IN_SHOPS},
    TableDecision{"ecriture_lignes", RowScope::account,
                  "ecriture_id IN (SELECT id FROM ecritures WHERE " TOBARO_IN_SHOPS ")"},
    TableDecision{"piece_sequences", RowScope::account, TOBARO_IN_SHOPS},
    // After the entries they point to.
    TableDecision{"paiements_credit", RowScope::account, TOBARO_IN_SHOPS},
    // Both shops of a transfer belong to one account: the source says whose it is.
    TableDecision{"transferts", RowScope::account,
                  "boutique_source_id IN (SELECT id FROM boutiques WHERE account_id = ?1)"},
    TableDecision{"transfert_lignes", RowScope::account,
                  "transfert_id IN (SELECT id FROM transferts WHERE boutique_source_id IN "
                  "(SELECT id FROM boutiques WHERE account_id = ?1))"},
    // The search words go with their shops: `recherche_version` travels with the shop row.
    TableDecision{"recherche_mots", RowScope::account, TOBARO_IN_SHOPS},
};

#undef TOBARO_IN_SHOPS

int type_rank(std::string_view type) {
  if (type == "table") return 0;
  if (type == "index") return 1;
  if (type == "trigger") return 2;
  return 3;
}

std::string rows_sql(const TableDecision& decision, std::string_view what, db::Engine engine) {
  std::string sql = "SELECT ";
  sql += what;
  sql += " FROM ";
  append_identifier(sql, decision.table);
  if (!decision.rows.empty()) {
    sql += " WHERE ";
    sql += decision.rows;
  }
  // Row order follows the key, so two dumps of the same data are the same file.
  // (PostgreSQL has no rowid: the first column is the key or its first part.)
  if (what == "*") sql += engine == db::Engine::postgres ? " ORDER BY 1, 2" : " ORDER BY rowid";
  return sql;
}

}  // namespace

std::span<const TableDecision> table_decisions() { return kDecisions; }

namespace {

std::vector<SchemaObject> read_sqlite_schema(db::Connection& c) {
  auto s = c.prepare(
      "SELECT type, name, sql FROM sqlite_master "
      "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
  std::vector<SchemaObject> objects;
  while (s.step()) objects.push_back(SchemaObject{s.text(0), s.text(1), s.text(2)});
  std::stable_sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) {
    return type_rank(a.type) < type_rank(b.type);
  });
  return objects;
}

// A dump always loads into SQLite (an owner takes the hosted data home as a standalone file):
// on PostgreSQL its schema is the one the same migrations give an SQLite file, read from a
// scratch one. The tables and their column order are the same on both.
std::vector<SchemaObject> standalone_schema() {
  static std::atomic<int> counter{0};
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() /
      ("tobaro-schema-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".sqlite");
  std::vector<SchemaObject> objects;
  {
    db::Database scratch_db(db::DatabaseOptions{.path = scratch, .readers = 0});
    db::migrate(scratch_db, db::schema_migrations());
    objects = scratch_db.read([](db::Connection& c) { return read_sqlite_schema(c); });
  }
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(scratch.string() + suffix, ignored);
  }
  return objects;
}

}  // namespace

std::vector<SchemaObject> read_schema(db::Connection& c) {
  if (c.engine() == db::Engine::postgres) {
    static const std::vector<SchemaObject> standalone = standalone_schema();
    return standalone;
  }
  return read_sqlite_schema(c);
}

std::vector<std::string> missing_decisions(const std::vector<SchemaObject>& schema) {
  std::vector<std::string> missing;
  for (const SchemaObject& object : schema) {
    if (object.type != "table") continue;
    const bool decided = std::any_of(kDecisions.begin(), kDecisions.end(),
                                     [&](const auto& d) { return d.table == object.name; });
    if (!decided) missing.push_back(object.name);
  }
  return missing;
}

db::Statement select_rows(db::Connection& c, const TableDecision& decision,
                          std::int64_t account_id) {
  db::Statement s = c.prepare(rows_sql(decision, "*", c.engine()));
  if (decision.rows.find("?1") != std::string_view::npos) s.bind(1, account_id);
  return s;
}

std::int64_t count_rows(db::Connection& c, const TableDecision& decision, std::int64_t account_id) {
  db::Statement s = c.prepare(rows_sql(decision, "COUNT(*)", c.engine()));
  if (decision.rows.find("?1") != std::string_view::npos) s.bind(1, account_id);
  s.step();
  return s.int64(0);
}

std::optional<std::string> account_name(db::Connection& c, std::int64_t account_id) {
  auto s = c.prepare("SELECT name FROM accounts WHERE id = ?1");
  s.bind(1, account_id);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

int schema_version(db::Connection& c) {
  auto s = c.prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
  s.step();
  return static_cast<int>(s.int64(0));
}

std::int64_t database_bytes(db::Connection& c) {
  if (c.engine() == db::Engine::postgres) {
    auto s = c.prepare("SELECT pg_database_size(current_database())");
    s.step();
    return s.int64(0);
  }
  return std::stoll(c.pragma("page_count")) * std::stoll(c.pragma("page_size"));
}

}  // namespace tobaro::backup
