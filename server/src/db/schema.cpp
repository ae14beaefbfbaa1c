#include "db/schema.hpp"

#include <array>

namespace tobaro::db {
namespace {

// New migrations go at the end with the next version number.
constexpr std::array kMigrations{
    Migration{1, "settings", R"sql(
CREATE TABLE settings (
  key        TEXT PRIMARY KEY,
  value      TEXT NOT NULL,
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
)sql"},
};

}  // namespace

std::span<const Migration> schema_migrations() { return kMigrations; }

}  // namespace tobaro::db
