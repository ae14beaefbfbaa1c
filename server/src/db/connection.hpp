#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace tobaro::db {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// FULL syncs every commit, so a sale the till was told about survives a power cut; NORMAL
// writes faster but a power cut (not a crash of the process) can take back the last
// transactions, never consistency. Power cuts are daily where our shops are: FULL by default.
enum class Synchronous { normal, full };

struct ConnectionOptions {
  std::chrono::milliseconds busy_timeout{5000};
  Synchronous synchronous = Synchronous::full;
  bool read_only = false;
};

// A prepared statement. Indices are 1-based for bind(), 0-based for columns, as in SQLite.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;

  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, std::nullptr_t);
  // Bytes stored as a BLOB (no text encoding applied); copied, so `bytes` may go at once.
  Statement& bind_blob(int index, std::string_view bytes);
  // NULL when empty, so an optional column needs no branch where it is bound.
  template <class T>
  Statement& bind(int index, const std::optional<T>& value) {
    if (value) return bind(index, *value);
    return bind(index, nullptr);
  }

  // True while a row is available.
  bool step();
  // Steps to the end, for statements that return no rows.
  void run();
  void reset();

  // Storage class of a column of the current row, for code that copies rows whatever their
  // columns (the backup dump).
  enum class ColumnType { integer, real, text, blob, null };
  int column_count() const;
  std::string_view column_name(int column) const;
  ColumnType column_type(int column) const;
  double real(int column) const;
  // The column's bytes as stored (text without conversion); valid as text_view().
  std::string_view blob(int column) const;

  bool is_null(int column) const;
  std::int64_t int64(int column) const;
  std::string text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  // The column's text without a copy; valid until the next step() or reset(). The optional
  // form is empty for NULL.
  std::string_view text_view(int column) const;
  std::optional<std::string_view> optional_text_view(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// A statement kept in its connection's cache for the span of one use; reset and unbound on
// release, so the next use starts clean and no read stays open past the caller.
class StatementLease {
 public:
  explicit StatementLease(Statement& statement) : statement_(&statement) {}
  ~StatementLease() { statement_->reset(); }
  StatementLease(const StatementLease&) = delete;
  StatementLease& operator=(const StatementLease&) = delete;

  Statement& operator*() const { return *statement_; }
  Statement* operator->() const { return statement_; }

 private:
  Statement* statement_;
};

// One SQLite connection, configured the same way every time it is opened: foreign keys
// enforced, busy timeout, synchronous level. Not thread-safe: one thread uses it at a time.
class Connection {
 public:
  // The writer also switches the file to WAL, which lets readers run alongside it.
  static Connection open(const std::filesystem::path& path, const ConnectionOptions& options);

  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&&) = delete;
  Connection(const Connection&) = delete;

  void exec(std::string_view sql);
  Statement prepare(std::string_view sql);
  // For statements run on every request: prepared once per connection, then reused.
  StatementLease cached(std::string_view sql);
  std::int64_t last_insert_rowid() const;
  int changes() const;
  bool in_transaction() const;
  sqlite3* handle() const { return db_; }

  // Value of a pragma that answers one value, e.g. "journal_mode".
  std::string pragma(std::string_view name);

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

}  // namespace tobaro::db
