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

namespace tobaro::db {

// The two databases the service runs on: an SQLite file for a desktop, PostgreSQL for the
// hosted service shared by several instances.
enum class Engine { sqlite, postgres };

// What went wrong, in terms the callers act on: a write that lost a race is tried again,
// a duplicate key may mean another instance wrote first.
enum class Failure { other, serialization, deadlock, unique_violation, connection };

class DatabaseError : public std::runtime_error {
 public:
  DatabaseError(int code, const std::string& message, Failure failure = Failure::other)
      : std::runtime_error(message), code_(code), failure_(failure) {}
  // SQLite's extended result code; 0 on PostgreSQL (the SQLSTATE is in the message).
  int code() const { return code_; }
  Failure failure() const { return failure_; }

 private:
  int code_;
  Failure failure_;
};

// The name the SQLite code has always used.
using SqliteError = DatabaseError;

// FULL syncs every commit, so a sale the till was told about survives a power cut; NORMAL
// writes faster but a power cut (not a crash of the process) can take back the last
// transactions, never consistency. Power cuts are daily where our shops are: FULL by default.
enum class Synchronous { normal, full };

struct ConnectionOptions {
  std::chrono::milliseconds busy_timeout{5000};
  Synchronous synchronous = Synchronous::full;
  bool read_only = false;
};

namespace detail {
class StatementBackend;
class ConnectionBackend;
}  // namespace detail

// A prepared statement. Indices are 1-based for bind(), 0-based for columns, as in SQLite.
// SQL is written once, in SQLite's dialect with numbered parameters (?1, ?2...); on PostgreSQL
// it is translated when prepared (see dialect.hpp).
class Statement {
 public:
  explicit Statement(std::unique_ptr<detail::StatementBackend> backend);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;

  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, std::nullptr_t);
  // NULL when empty, so an optional column needs no branch where it is bound.
  template <class T>
  Statement& bind(int index, const std::optional<T>& value) {
    if (value) return bind(index, *value);
    return bind(index, nullptr);
  }
  // Bytes stored as a BLOB (no text encoding applied); copied, so `bytes` may go at once.
  Statement& bind_blob(int index, std::string_view bytes);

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
  std::unique_ptr<detail::StatementBackend> backend_;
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

// The id an `INSERT ... RETURNING id` gave, read from its one row. On the paths every sale
// takes this spares PostgreSQL the extra round trip of Connection::last_insert_rowid().
std::int64_t inserted_id(Statement& statement);

// One connection, configured the same way every time it is opened. Not thread-safe: one
// thread uses it at a time.
//
// SQLite: foreign keys enforced, busy timeout, synchronous level.
// PostgreSQL: UTF-8, UTC, READ COMMITTED by default; the address is a libpq connection
// string ("postgresql://user@host:port/base" or "host=... dbname=...").
class Connection {
 public:
  // The writer also switches the file to WAL, which lets readers run alongside it.
  static Connection open(const std::filesystem::path& path, const ConnectionOptions& options);
  static Connection open_postgres(const std::string& address);

  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&&) = delete;
  Connection(const Connection&) = delete;

  Engine engine() const;
  // Runs one or more statements without parameters.
  void exec(std::string_view sql);
  Statement prepare(std::string_view sql);
  // For statements run on every request: prepared once per connection, then reused.
  StatementLease cached(std::string_view sql);
  // Id of the row the last INSERT created on this connection (in this transaction).
  std::int64_t last_insert_rowid();
  // Rows changed by the last INSERT, UPDATE or DELETE.
  int changes() const;
  bool in_transaction() const;
  // The SQLite handle, for the SQLite-only tools (restore); null on PostgreSQL.
  sqlite3* handle() const;

  // SQLite: value of a pragma that answers one value, e.g. "journal_mode".
  std::string pragma(std::string_view name);

 private:
  explicit Connection(std::unique_ptr<detail::ConnectionBackend> backend);
  std::unique_ptr<detail::ConnectionBackend> backend_;
  std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

}  // namespace tobaro::db
