/*
 * Brings a database's schema up to date by running each migration not yet recorded in the
 * `schema_migrations` ledger, all inside one write transaction. `migrate` checks the list's order
 * first, then, on PostgreSQL, takes a transaction-scoped advisory lock, reads the applied
 * versions, runs each missing migration and records it. `schema_version` reads the highest
 * recorded version without creating the ledger. `align_identity_sequences` moves PostgreSQL
 * identity sequences past the rows already present.
 */
#include "db/migrations.hpp"

#include <spdlog/spdlog.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tobaro::db {
namespace {

constexpr std::string_view kCreateLedger = R"sql(
CREATE TABLE IF NOT EXISTS schema_migrations (
  version    INTEGER PRIMARY KEY,
  name       TEXT NOT NULL,
  applied_at TEXT NOT NULL
))sql";

// Versions must strictly increase; a list such as 1, 2, 2 throws at the second 2 before anything
// touches the database.
void check_order(std::span<const Migration> migrations) {
  int previous = 0;
  for (const Migration& m : migrations) {
    if (m.version <= previous) {
      throw std::logic_error("migrations hors d'ordre à la version " + std::to_string(m.version));
    }
    previous = m.version;
  }
}

bool ledger_exists(Connection& connection) {
  auto statement = connection.prepare(
      connection.engine() == Engine::postgres
          ? "SELECT 1 FROM pg_tables WHERE schemaname = current_schema() "
            "AND tablename = 'schema_migrations'"
          : "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'");
  // A single row found means the ledger table exists.
  return statement.step();
}

// Two processes may migrate one PostgreSQL database at once (several instances starting):
// the second waits for the first here, then finds nothing left to do. SQLite's BEGIN
// IMMEDIATE does the same for a file.
constexpr std::int64_t kMigrationLock = 0x746f6261726f;

}  // namespace

// Each identity sequence is set to MAX+1 with is_called false, so the next generated id is exactly
// MAX+1; an empty table gives 1. Does nothing on SQLite.
void align_identity_sequences(Connection& connection) {
  if (connection.engine() != Engine::postgres) return;
  std::vector<std::pair<std::string, std::string>> columns;
  {
    auto statement = connection.prepare(
        "SELECT table_name, column_name FROM information_schema.columns "
        "WHERE table_schema = current_schema() AND is_identity = 'YES' ORDER BY table_name");
    while (statement.step()) columns.emplace_back(statement.text(0), statement.text(1));
  }
  // The catalogue query has been read to the end and closed before any setval runs.
  for (const auto& [table, column] : columns) {
    // Names from the catalogue, not from outside: quoted all the same.
    const std::string quoted_table = "\"" + table + "\"";
    const std::string quoted_column = "\"" + column + "\"";
    // pg_get_serial_sequence parses its first argument by SQL rules, hence the quoted table, but
    // takes the column name literally, hence the bare one.
    connection
        .prepare("SELECT setval(pg_get_serial_sequence(?1, ?2), COALESCE((SELECT MAX(" +
                 quoted_column + ") FROM " + quoted_table + "), 0) + 1, false)")
        .bind(1, quoted_table)
        .bind(2, column)
        .run();
  }
}

// Gives 0 both when the ledger is absent and, through COALESCE, when it is empty.
int schema_version(Connection& connection) {
  if (!ledger_exists(connection)) return 0;
  auto statement = connection.prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
  statement.step();
  return static_cast<int>(statement.int64(0));
}

MigrationReport migrate(Database& db, std::span<const Migration> migrations) {
  check_order(migrations);
  // Being one write, a failure in any migration undoes every migration of this run, ledger rows
  // included.
  return db.write([&](Connection& connection) {
    if (connection.engine() == Engine::postgres) {
      // The lock is released at commit or rollback, so it cannot outlive the transaction.
      connection.prepare("SELECT pg_advisory_xact_lock(?1)").bind(1, kMigrationLock).run();
    }
    connection.exec(kCreateLedger);
    std::set<int> done;
    {
      auto statement = connection.prepare("SELECT version FROM schema_migrations");
      while (statement.step()) done.insert(static_cast<int>(statement.int64(0)));
    }

    MigrationReport report;
    report.version_before = done.empty() ? 0 : *done.rbegin();
    auto record = connection.prepare(
        "INSERT INTO schema_migrations (version, name, applied_at) "
        "VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))");
    for (const Migration& m : migrations) {
      // Recorded versions are skipped, so a second run applies nothing and a version missing
      // between recorded ones is still applied.
      if (done.contains(m.version)) continue;
      // An empty `postgres_sql` means the shared SQL is used on PostgreSQL as well.
      const bool own_postgres = connection.engine() == Engine::postgres && !m.postgres_sql.empty();
      connection.exec(own_postgres ? m.postgres_sql : m.sql);
      record.bind(1, m.version).bind(2, m.name).run();
      // Reset so the same prepared insert can be bound again for the next migration.
      record.reset();
      report.applied.push_back(m.version);
      done.insert(m.version);
    }
    report.version_after = done.empty() ? 0 : *done.rbegin();

    // The last element is the highest known version because the order was checked; a ledger ahead
    // of it only draws a warning.
    const int known = migrations.empty() ? 0 : migrations.back().version;
    if (report.version_after > known) {
      spdlog::warn(
          "La base de données est au schéma {} alors que ce programme connaît le schéma {}.",
          report.version_after, known);
    }
    return report;
  });
}

}  // namespace tobaro::db
