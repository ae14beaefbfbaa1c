#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::backup {

// How the rows of one table belong to an account, decided once per table. A table of the
// schema without a decision stops the dump (see missing_decisions): a new table is never
// copied, nor left out, by accident.
enum class RowScope {
  account,  // rows of the account's own data, chosen by `rows`
  shared,   // reference rows every account needs (built-in natures, chart, journals)
  version,  // the schema's version record, so a restored file is at the right version
  never,    // sessions: a copy of the database must not open them
};

struct TableDecision {
  std::string_view table;
  RowScope scope;
  // Condition on the table's rows, ?1 being the account id; empty for every row.
  std::string_view rows;
};

// Every table, in the order their rows are written: a row comes after the rows it names.
std::span<const TableDecision> table_decisions();

// An object of the schema as the database holds it.
struct SchemaObject {
  std::string type;  // table, index, trigger, view
  std::string name;
  std::string sql;
};

// Tables, then indexes, triggers and views, each in creation order; SQLite's own objects and
// automatic indexes (which have no SQL) left out.
std::vector<SchemaObject> read_schema(db::Connection& c);

// Names of the schema's tables without a decision.
std::vector<std::string> missing_decisions(const std::vector<SchemaObject>& schema);

// The rows of `decision` for the account, every column in declaration order.
db::Statement select_rows(db::Connection& c, const TableDecision& decision,
                          std::int64_t account_id);
std::int64_t count_rows(db::Connection& c, const TableDecision& decision, std::int64_t account_id);

std::optional<std::string> account_name(db::Connection& c, std::int64_t account_id);
int schema_version(db::Connection& c);
// Pages in use × page size: the file's size once the write-ahead log is copied back.
std::int64_t database_bytes(db::Connection& c);

}  // namespace tobaro::backup
