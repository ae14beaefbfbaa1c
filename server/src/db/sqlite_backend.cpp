// SQLite under Connection and Statement.
#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "db/backend.hpp"

namespace tobaro::db::detail {
namespace {

// Maps an extended result code to the Failure kind that callers branch on. Only unique and
// primary-key breaches count as unique_violation, so a foreign-key breach, for example, falls to
// other. It relies on extended codes, which open_sqlite turns on.
Failure failure_of(int code) {
  if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) {
    return Failure::unique_violation;
  }
  return Failure::other;
}

// Takes the message from the connection's last error when there is a handle, else from the code
// alone. The exception carries the primary code, while the Failure kind comes from the extended
// code.
[[noreturn]] void fail(sqlite3* db, int code, std::string_view what) {
  const char* detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  const int extended = db ? sqlite3_extended_errcode(db) : code;
  throw DatabaseError(code, fmt::format("{} : {}", what, detail), failure_of(extended));
}

class SqliteStatement final : public StatementBackend {
 public:
  // Passes the length explicitly, so sql needs no terminating NUL. The tail pointer is dropped, so
  // only the first statement in sql is prepared and any text after it is ignored.
  SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    const int rc =
        sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) fail(db_, rc, "Préparation de la requête SQL impossible");
  }
  ~SqliteStatement() override { sqlite3_finalize(stmt_); }

  // Parameter indexes are 1-based, as in SQLite.
  void bind_int(int index, std::int64_t value) override {
    check(sqlite3_bind_int64(stmt_, index, value));
  }
  void bind_text(int index, std::string_view text) override {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer need not outlive the
    // call.
    check(
        sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  }
  void bind_blob(int index, std::string_view bytes) override {
    // A null pointer would bind NULL, not an empty blob.
    static constexpr char kEmpty = 0;
    check(sqlite3_bind_blob64(stmt_, index, bytes.empty() ? &kEmpty : bytes.data(), bytes.size(),
                              SQLITE_TRANSIENT));
  }
  void bind_null(int index) override { check(sqlite3_bind_null(stmt_, index)); }

  // Returns true while a row is ready for the column readers and false once the statement is done.
  // Any other code, including SQLITE_BUSY after the busy timeout, throws.
  bool step() override {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, rc, "Exécution de la requête SQL impossible");
  }

  void reset() override {
    // The return code is not checked: it repeats the error the last step already reported.
    sqlite3_reset(stmt_);
    // Sets every parameter back to NULL, so a reused statement never keeps the previous call's
    // values.
    sqlite3_clear_bindings(stmt_);
  }

  int column_count() const override { return sqlite3_column_count(stmt_); }
  std::string_view column_name(int column) const override {
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? std::string_view(name) : std::string_view();
  }
  Statement::ColumnType column_type(int column) const override {
    // Gives the storage class of the current row's value, so one column can report different types
    // from row to row.
    switch (sqlite3_column_type(stmt_, column)) {
      case SQLITE_INTEGER:
        return Statement::ColumnType::integer;
      case SQLITE_FLOAT:
        return Statement::ColumnType::real;
      case SQLITE_TEXT:
        return Statement::ColumnType::text;
      case SQLITE_BLOB:
        return Statement::ColumnType::blob;
      default:
        return Statement::ColumnType::null;
    }
  }
  bool is_null(int column) const override {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
  }
  // A NULL value reads as 0 here, so callers use is_null to tell the two apart.
  std::int64_t int64(int column) const override { return sqlite3_column_int64(stmt_, column); }
  double real(int column) const override { return sqlite3_column_double(stmt_, column); }
  std::optional<std::string_view> text(int column) const override {
    // A null pointer for NULL (and for an out-of-memory failure, which reads as NULL too).
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!data) return std::nullopt;
    // The length is read after the text call, so it matches the converted text. The view stays
    // valid only until the next step, reset or finalize.
    return std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  }
  std::string_view blob(int column) const override {
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    // NULL and a zero-length blob both come back as an empty view.
    return data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string_view();
  }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) fail(db_, rc, "Liaison de paramètre SQL impossible");
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteConnection final : public ConnectionBackend {
 public:
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  ~SqliteConnection() override {
    // close_v2 defers the actual close until every statement prepared on the handle is finalized.
    if (db_) sqlite3_close_v2(db_);
  }

  Engine engine() const override { return Engine::sqlite; }

  void exec(std::string_view sql) override {
    char* error = nullptr;
    const std::string text(sql);
    // Unlike prepare, sqlite3_exec runs every statement in the text. The copy supplies the
    // terminating NUL it needs.
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
      const std::string detail = error ? error : sqlite3_errstr(rc);
      sqlite3_free(error);
      throw DatabaseError(rc, "Exécution SQL impossible : " + detail,
                          failure_of(sqlite3_extended_errcode(db_)));
    }
  }

  // This engine ignores the flag.
  std::unique_ptr<StatementBackend> prepare(std::string_view sql, bool) override {
    return std::make_unique<SqliteStatement>(db_, sql);
  }
  std::int64_t last_insert_rowid() override { return sqlite3_last_insert_rowid(db_); }
  int changes() const override { return sqlite3_changes(db_); }
  // Autocommit is off only between BEGIN and COMMIT or ROLLBACK.
  bool in_transaction() const override { return sqlite3_get_autocommit(db_) == 0; }
  sqlite3* sqlite_handle() const override { return db_; }

 private:
  sqlite3* db_;
};

// Returns the first column of the first row as text, or an empty string when there is no row or
// the value is NULL.
std::string single_value(SqliteConnection& c, const char* sql) {
  auto statement = c.prepare(sql, false);
  if (!statement->step()) return {};
  return std::string(statement->text(0).value_or(""));
}

}  // namespace

std::unique_ptr<ConnectionBackend> open_sqlite(const std::filesystem::path& path,
                                               const ConnectionOptions& options) {
  sqlite3* raw = nullptr;
  // Read-only opens never create a missing file. NOMUTEX means one connection must not be used
  // from several threads at once.
  const int flags =
      (options.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
      SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  auto connection = std::make_unique<SqliteConnection>(raw);  // closes `raw` even on failure
  if (rc != SQLITE_OK) {
    fail(raw, rc, fmt::format("Impossible d'ouvrir la base de données {}", path.string()));
  }
  // Enables the extended codes that failure_of needs to tell constraint kinds apart.
  sqlite3_extended_result_codes(raw, 1);
  // Set before anything else touches the file: another process may be migrating it.
  sqlite3_busy_timeout(raw, static_cast<int>(options.busy_timeout.count()));
  // Off by default in SQLite, and per connection: every connection must turn it on.
  connection->exec("PRAGMA foreign_keys = ON");
  // Read-only connections keep whatever journal mode the file already has.
  if (!options.read_only) {
    const std::string mode = single_value(*connection, "PRAGMA journal_mode = WAL");
    if (mode != "wal") {
      spdlog::warn("Le mode WAL est indisponible pour {} (mode {})", path.string(), mode);
    }
  }
  // Any setting other than full gets NORMAL.
  connection->exec(options.synchronous == Synchronous::full ? "PRAGMA synchronous = FULL"
                                                            : "PRAGMA synchronous = NORMAL");
  // Reads go through memory mapping rather than a copy of every page into each connection's
  // cache: whole-catalogue reads touch every page of the product tables.
  connection->exec("PRAGMA mmap_size = 268435456");
  return connection;
}

}  // namespace tobaro::db::detail
