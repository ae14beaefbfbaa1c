#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "db/connection.hpp"
#include "db/database.hpp"

namespace tobaro::db {

// One step of the schema. Versions only grow; a released migration is never edited.
struct Migration {
  int version;
  std::string_view name;
  std::string_view sql;
  // What PostgreSQL runs instead of `sql`, for the few statements the translation cannot carry
  // (triggers, constraint changes); empty: `sql` translated, as for every other step.
  std::string_view postgres_sql = {};
};

struct MigrationReport {
  int version_before = 0;
  int version_after = 0;
  std::vector<int> applied;
};

// Applies every migration not yet recorded in `schema_migrations`, all in one
// BEGIN IMMEDIATE transaction. Safe to run from two processes at once on the same file (the
// initialisation command runs while the service already serves): the second waits on the
// busy timeout, then finds nothing left to do. Throws std::logic_error when `migrations` is not
// in strictly increasing version order.
MigrationReport migrate(Database& db, std::span<const Migration> migrations);

// PostgreSQL: moves each identity column's sequence past the highest id in its table, after
// rows written with their own ids (the built-in reference data), so the next insert does not
// collide with them. Nothing to do on SQLite, whose rowids follow the table's content.
void align_identity_sequences(Connection& connection);

// Highest recorded version; 0 for a database never migrated.
int schema_version(Connection& connection);

}  // namespace tobaro::db
