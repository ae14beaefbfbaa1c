#pragma once

#include <string>
#include <string_view>

namespace tobaro::db {

// The service's SQL is written once, in SQLite's dialect; this is where it becomes
// PostgreSQL's. Keeping one translation here, rather than two copies of every repository,
// works because the SQL we write stays inside a small common subset. What it rewrites:
//   - parameters: ?N becomes $N, a bare ? the next number (as SQLite numbers them);
//   - the current instant and day: strftime('%Y-%m-%dT%H:%M:%fZ', 'now') and date('now'),
//     the only SQLite date functions the SQL uses, become the same text from to_char();
//   - column types: INTEGER is 64-bit (BIGINT), BLOB is BYTEA, REAL is DOUBLE PRECISION, and a
//     column declared `INTEGER PRIMARY KEY` on its own (no REFERENCES) is an identity column,
//     as SQLite's rowid alias is;
//   - `COLLATE NOCASE` becomes the C collation's byte order of lower(): write ORDER BY lower(x)
//     instead where it matters.
// Text inside quotes and comments is left alone (a '?' in a literal is not a parameter).
struct PostgresSql {
  std::string text;
  int parameters = 0;  // the highest $N
};
PostgresSql to_postgres(std::string_view sqlite_sql);

}  // namespace tobaro::db
