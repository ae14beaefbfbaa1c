/*
 * Abstract interfaces that each database engine implements beneath Connection and Statement, plus
 * factories for the SQLite and PostgreSQL backends. The public wrappers own one of these through
 * unique_ptr and forward each call to it.
 */
#pragma once

// What each database engine provides under Connection and Statement. Internal to db/.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "db/connection.hpp"

namespace tobaro::db::detail {

class StatementBackend {
 public:
  virtual ~StatementBackend() = default;
  virtual void bind_int(int index, std::int64_t value) = 0;
  virtual void bind_text(int index, std::string_view text) = 0;
  virtual void bind_blob(int index, std::string_view bytes) = 0;
  virtual void bind_null(int index) = 0;
  // True while a row is available; Statement::run loops until false and inserted_id expects true.
  virtual bool step() = 0;
  virtual void reset() = 0;
  virtual int column_count() const = 0;
  virtual std::string_view column_name(int column) const = 0;
  virtual Statement::ColumnType column_type(int column) const = 0;
  virtual bool is_null(int column) const = 0;
  virtual std::int64_t int64(int column) const = 0;
  virtual double real(int column) const = 0;
  // Empty optional for NULL.
  virtual std::optional<std::string_view> text(int column) const = 0;
  virtual std::string_view blob(int column) const = 0;
};

class ConnectionBackend {
 public:
  virtual ~ConnectionBackend() = default;
  virtual Engine engine() const = 0;
  virtual void exec(std::string_view sql) = 0;
  // reused is true when Connection::cached prepares the statement for its cache and false for
  // one-off prepare calls.
  virtual std::unique_ptr<StatementBackend> prepare(std::string_view sql, bool reused) = 0;
  virtual std::int64_t last_insert_rowid() = 0;
  virtual int changes() const = 0;
  virtual bool in_transaction() const = 0;
  // Only an engine that overrides this gives a handle; Connection::handle returns null otherwise.
  virtual sqlite3* sqlite_handle() const { return nullptr; }
};

std::unique_ptr<ConnectionBackend> open_sqlite(const std::filesystem::path& path,
                                               const ConnectionOptions& options);
std::unique_ptr<ConnectionBackend> open_postgres(const std::string& address);

}  // namespace tobaro::db::detail
