#include "db/migrations.hpp"

#include <spdlog/spdlog.h>

#include <set>
#include <stdexcept>

namespace tobaro::db {
namespace {

constexpr std::string_view kCreateLedger = R"sql(
CREATE TABLE IF NOT EXISTS schema_migrations (
  version    INTEGER PRIMARY KEY,
  name       TEXT NOT NULL,
  applied_at TEXT NOT NULL
))sql";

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
      "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'");
  return statement.step();
}

}  // namespace

int schema_version(Connection& connection) {
  if (!ledger_exists(connection)) return 0;
  auto statement = connection.prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
  statement.step();
  return static_cast<int>(statement.int64(0));
}

MigrationReport migrate(Database& db, std::span<const Migration> migrations) {
  check_order(migrations);
  return db.write([&](Connection& connection) {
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
      if (done.contains(m.version)) continue;
      connection.exec(m.sql);
      record.bind(1, m.version).bind(2, m.name).run();
      record.reset();
      report.applied.push_back(m.version);
      done.insert(m.version);
    }
    report.version_after = done.empty() ? 0 : *done.rbegin();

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
