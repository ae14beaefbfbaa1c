/*
 * Implements the Connection and Statement wrappers by forwarding to the engine backends.
 * Connection opens either engine through the factories, prepares one-off statements, and keeps a
 * per-connection cache of prepared statements keyed by their SQL text. Statement adds conveniences
 * over the raw column readers: NULL text as an empty string or an empty optional, and helpers that
 * step and read the first column.
 */
#include "db/connection.hpp"

#include <fmt/format.h>

#include "db/backend.hpp"

namespace tobaro::db {

Statement::Statement(std::unique_ptr<detail::StatementBackend> backend)
    : backend_(std::move(backend)) {}
// Defined here, where StatementBackend is a complete type, as unique_ptr's deleter requires.
Statement::~Statement() = default;
Statement::Statement(Statement&& other) noexcept = default;

Statement& Statement::bind(int index, std::int64_t value) {
  backend_->bind_int(index, value);
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  backend_->bind_text(index, text);
  return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) {
  backend_->bind_null(index);
  return *this;
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
  backend_->bind_blob(index, bytes);
  return *this;
}

bool Statement::step() { return backend_->step(); }

// Steps until no row remains and discards every row; used for statements whose results are not
// read.
void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() { backend_->reset(); }
int Statement::column_count() const { return backend_->column_count(); }
std::string_view Statement::column_name(int column) const { return backend_->column_name(column); }
Statement::ColumnType Statement::column_type(int column) const {
  return backend_->column_type(column);
}
double Statement::real(int column) const { return backend_->real(column); }
std::string_view Statement::blob(int column) const { return backend_->blob(column); }
bool Statement::is_null(int column) const { return backend_->is_null(column); }
std::int64_t Statement::int64(int column) const { return backend_->int64(column); }

// NULL becomes an empty string; optional_text keeps NULL distinct from "".
std::string Statement::text(int column) const {
  const auto value = backend_->text(column);
  return value ? std::string(*value) : std::string();
}

std::string_view Statement::text_view(int column) const {
  return backend_->text(column).value_or(std::string_view());
}

std::optional<std::string_view> Statement::optional_text_view(int column) const {
  return backend_->text(column);
}

std::optional<std::string> Statement::optional_text(int column) const {
  const auto value = backend_->text(column);
  if (!value) return std::nullopt;
  return std::string(*value);
}

// Reads column 0 of the first row the statement yields; a statement with no row throws
// DatabaseError with code 0.
std::int64_t inserted_id(Statement& statement) {
  if (!statement.step()) throw DatabaseError(0, "L'insertion n'a rendu aucun identifiant");
  return statement.int64(0);
}

Connection Connection::open(const std::filesystem::path& path, const ConnectionOptions& options) {
  return Connection(detail::open_sqlite(path, options));
}

Connection Connection::open_postgres(const std::string& address) {
  return Connection(detail::open_postgres(address));
}

Connection::Connection(std::unique_ptr<detail::ConnectionBackend> backend)
    : backend_(std::move(backend)) {}

Connection::~Connection() {
  cache_.clear();  // statements are finalised before their connection closes
}

Connection::Connection(Connection&& other) noexcept = default;

Engine Connection::engine() const { return backend_->engine(); }
void Connection::exec(std::string_view sql) { backend_->exec(sql); }
Statement Connection::prepare(std::string_view sql) {
  return Statement(backend_->prepare(sql, false));
}

// One Statement per distinct SQL text: two leases of the same text refer to the same cached
// statement. The map holds unique_ptr, so the address a lease keeps does not move when the map
// grows.
StatementLease Connection::cached(std::string_view sql) {
  auto it = cache_.find(std::string(sql));
  if (it == cache_.end()) {
    it = cache_.emplace(std::string(sql), std::make_unique<Statement>(backend_->prepare(sql, true)))
             .first;
  }
  return StatementLease(*it->second);
}

std::int64_t Connection::last_insert_rowid() { return backend_->last_insert_rowid(); }
int Connection::changes() const { return backend_->changes(); }
bool Connection::in_transaction() const { return backend_->in_transaction(); }
sqlite3* Connection::handle() const { return backend_->sqlite_handle(); }

std::string Connection::pragma(std::string_view name) {
  Statement statement = prepare(fmt::format("PRAGMA {}", name));
  return statement.step() ? statement.text(0) : std::string();
}

}  // namespace tobaro::db
