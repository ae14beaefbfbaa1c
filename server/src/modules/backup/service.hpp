#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/database.hpp"
#include "modules/backup/repository.hpp"

namespace tobaro::backup {

struct BackupStats {
  std::string database;  // the file's name, for display
  std::int64_t table_count = 0;
  std::int64_t size_bytes = 0;
  std::int64_t total_rows = 0;  // the account's rows over every copied table
};

// The SQL text of one account's data, produced piece by piece. Everything is read inside one
// read transaction opened with the dump, so a sale recorded meanwhile is wholly in the file or
// wholly out of it. The dump has its own read-only connection: a slow download holds no
// connection of the service's pool.
class AccountDump {
 public:
  // Opens the snapshot and checks that every table has a decision (std::logic_error naming
  // the ones that have none). `chunk_bytes` is the size a part grows to before it is handed on.
  AccountDump(db::Connection connection, std::int64_t account_id,
              std::size_t chunk_bytes = 64 * 1024);
  ~AccountDump();
  AccountDump(const AccountDump&) = delete;
  AccountDump& operator=(const AccountDump&) = delete;

  // Appends the next part to `out`; false once the dump is complete.
  bool next(std::string& out);

 private:
  enum class Stage { header, tables, rows, other_objects, footer, done };

  void write_header(std::string& out);
  // Writes rows until `out` reaches `full` bytes or the current table ends; false when it
  // ended.
  bool write_rows(std::string& out, std::size_t full);

  db::Connection connection_;
  std::int64_t account_id_;
  std::size_t chunk_bytes_;
  std::vector<SchemaObject> schema_;
  Stage stage_ = Stage::header;
  std::size_t table_ = 0;
  std::optional<db::Statement> rows_;
};

// The backup of the caller's account: figures for the dialog and the dump itself.
class BackupService {
 public:
  explicit BackupService(db::Database& db) : db_(db) {}

  BackupStats stats(std::int64_t account_id);
  std::unique_ptr<AccountDump> open_dump(std::int64_t account_id);

 private:
  db::Database& db_;
};

}  // namespace tobaro::backup
