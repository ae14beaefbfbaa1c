// PostgreSQL (libpq) under Connection and Statement. Parameters travel as text, typed
// 64-bit where they are integers so that comparisons with BIGINT columns need no cast;
// results come back as text and are read the way SQLite's columns are.
#include <fmt/format.h>
#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/backend.hpp"
#include "db/dialect.hpp"

namespace tobaro::db::detail {
namespace {

// Type oids of the server's catalogue (stable across versions).
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
// Numeric arrives as decimal text such as "150000.000"; column_type reports it as real and int64
// keeps its whole part.
constexpr Oid kNumeric = 1700;

// Maps a SQLSTATE to the kinds callers branch on: 40001 is a serialization failure, 40P01 a
// deadlock, 23505 a unique violation, class 08 and 57P01 to 57P03 (server shutting down or
// refusing connections) a lost connection. A null state becomes "" and falls to other.
Failure failure_of(const char* sqlstate) {
  const std::string_view state = sqlstate ? sqlstate : "";
  if (state == "40001") return Failure::serialization;
  if (state == "40P01") return Failure::deadlock;
  if (state == "23505") return Failure::unique_violation;
  if (state.starts_with("08") || state == "57P01" || state == "57P02" || state == "57P03") {
    return Failure::connection;
  }
  return Failure::other;
}

// The message is `what`, the server's text stripped of trailing newlines and spaces, then the
// SQLSTATE in brackets when there is one. With no result, or an empty result message, the
// connection's last message is used; with no state and a connection in CONNECTION_BAD, the failure
// is classed as connection. The error code is always 0.
[[noreturn]] void fail(PGconn* conn, const PGresult* result, std::string_view what) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  std::string detail = result ? PQresultErrorMessage(result) : "";
  if (detail.empty() && conn) detail = PQerrorMessage(conn);
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
  Failure failure = failure_of(state);
  if (!state && conn && PQstatus(conn) == CONNECTION_BAD) failure = Failure::connection;
  throw DatabaseError(
      0, fmt::format("{} : {}{}", what, detail, state ? fmt::format(" [{}]", state) : ""), failure);
}

// Sole owner of a PGresult, freed with PQclear on destruction and whenever a new pointer is
// assigned; copies are deleted so no result is cleared twice. PQclear ignores null, so an empty
// Result is harmless.
struct Result {
  PGresult* value = nullptr;
  Result() = default;
  explicit Result(PGresult* r) : value(r) {}
  ~Result() { PQclear(value); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result& operator=(PGresult* r) {
    PQclear(value);
    value = r;
    return *this;
  }
};

// PQresultStatus of a null result is PGRES_FATAL_ERROR, so a null (out of memory) counts as a
// failure, as do an empty query and the copy states.
bool succeeded(const PGresult* r) {
  const ExecStatusType status = PQresultStatus(r);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

class PostgresConnection;

// Gathers 1-based parameters, sends the query on the first step, then walks the rows of the
// complete result held in memory; reset readies it for another run with fresh bindings.
class PostgresStatement final : public StatementBackend {
 public:
  PostgresStatement(PostgresConnection& owner, std::string_view sql, bool reused);

  // Sent as decimal text typed int8, e.g. 42 goes as "42", so BIGINT comparisons need no cast.
  void bind_int(int index, std::int64_t value) override {
    Param& p = param(index);
    p.value = std::to_string(value);
    p.null = false;
    p.type = kInt8;
    p.binary = false;
  }
  void bind_text(int index, std::string_view text) override {
    Param& p = param(index);
    p.value.assign(text);
    p.null = false;
    p.type = 0;  // as a quoted literal: its type comes from where it is used
    p.binary = false;
  }
  // Binary format carries the raw bytes with their length, so nothing is escaped and zero bytes
  // survive.
  void bind_blob(int index, std::string_view bytes) override {
    Param& p = param(index);
    p.value.assign(bytes);
    p.null = false;
    p.type = kBytea;
    p.binary = true;
  }
  void bind_null(int index) override {
    Param& p = param(index);
    p.value.clear();
    p.null = true;
    p.type = 0;
    p.binary = false;
  }

  bool step() override;
  // name_ is kept, so a reused statement runs its server-side prepared form again instead of
  // preparing anew; every parameter goes back to null.
  void reset() override {
    result_ = nullptr;
    executed_ = false;
    row_ = -1;
    blobs_.clear();
    for (Param& p : params_) p = Param{};
  }

  int column_count() const override { return result_.value ? PQnfields(result_.value) : 0; }
  std::string_view column_name(int column) const override {
    const char* name = result_.value ? PQfname(result_.value, column) : nullptr;
    return name ? std::string_view(name) : std::string_view();
  }
  // Follows SQLite's storage classes: booleans and every integer width are integer, numeric is
  // real, any other type (dates, JSON) is text. Null is checked first, which also covers reading
  // off a row.
  Statement::ColumnType column_type(int column) const override {
    if (is_null(column)) return Statement::ColumnType::null;
    switch (PQftype(result_.value, column)) {
      case kBool:
      case kInt2:
      case kInt4:
      case kInt8:
        return Statement::ColumnType::integer;
      case kFloat4:
      case kFloat8:
      case kNumeric:
        return Statement::ColumnType::real;
      case kBytea:
        return Statement::ColumnType::blob;
      default:
        return Statement::ColumnType::text;
    }
  }
  bool is_null(int column) const override {
    return !on_row() || PQgetisnull(result_.value, row_, column);
  }
  // Examples: "42" gives 42, "t" gives 1, "150000.000" gives 150000, "-2.9" gives -2; text strtod
  // cannot read gives 0.
  std::int64_t int64(int column) const override {
    if (is_null(column)) return 0;
    const std::string_view text = raw(column);
    if (text == "t") return 1;
    if (text == "f") return 0;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc{} && end == text.data() + text.size()) return value;
    // A numeric (SUM of BIGINT) or a float: its whole part, as SQLite's integer cast.
    return static_cast<std::int64_t>(std::strtod(std::string(text).c_str(), nullptr));
  }
  double real(int column) const override {
    if (is_null(column)) return 0;
    return std::strtod(std::string(raw(column)).c_str(), nullptr);
  }
  std::optional<std::string_view> text(int column) const override {
    if (is_null(column)) return std::nullopt;
    // Booleans read as "1" or "0", as an SQLite 0/1 column would.
    if (PQftype(result_.value, column) == kBool) return raw(column) == "t" ? "1" : "0";
    if (PQftype(result_.value, column) == kBytea) return blob(column);
    return raw(column);
  }
  // Results come back in text format, so bytea arrives escaped; it is unescaped once per column
  // and row and kept in blobs_, so the returned view stays valid until the next step or reset.
  // Other types return their text unchanged.
  std::string_view blob(int column) const override {
    if (is_null(column)) return {};
    if (PQftype(result_.value, column) != kBytea) return raw(column);
    auto it = blobs_.find(column);
    if (it == blobs_.end()) {
      std::size_t length = 0;
      unsigned char* bytes = PQunescapeBytea(
          reinterpret_cast<const unsigned char*>(PQgetvalue(result_.value, row_, column)), &length);
      std::string copy(reinterpret_cast<const char*>(bytes), length);
      PQfreemem(bytes);
      it = blobs_.emplace(column, std::move(copy)).first;
    }
    return it->second;
  }

 private:
  struct Param {
    std::string value;
    bool null = true;
    Oid type = 0;
    bool binary = false;
  };

  // Binding index 3 before 1 and 2 leaves those two as null parameters.
  Param& param(int index) {
    if (index < 1) throw DatabaseError(0, "Indice de paramètre SQL invalide");
    if (static_cast<std::size_t>(index) > params_.size()) params_.resize(index);
    return params_[index - 1];
  }
  // row_ starts at -1, so nothing is readable before the first step.
  bool on_row() const { return result_.value && row_ >= 0 && row_ < PQntuples(result_.value); }
  std::string_view raw(int column) const {
    return std::string_view(PQgetvalue(result_.value, row_, column),
                            static_cast<std::size_t>(PQgetlength(result_.value, row_, column)));
  }
  void execute();

  PostgresConnection& owner_;
  PostgresSql sql_;
  bool reused_;
  std::string name_;  // of the server-side prepared statement, once prepared
  std::vector<Param> params_;
  Result result_;
  bool executed_ = false;
  int row_ = -1;
  // Unescaped bytea of the current row, per column, filled from const readers and emptied on each
  // step.
  mutable std::unordered_map<int, std::string> blobs_;
};

// Owns the PGconn and closes it with PQfinish on destruction.
class PostgresConnection final : public ConnectionBackend {
 public:
  explicit PostgresConnection(PGconn* conn) : conn_(conn) {}
  ~PostgresConnection() override { PQfinish(conn_); }

  Engine engine() const override { return Engine::postgres; }

  // The text is translated from the SQLite dialect; PQexec sends it as a simple query, which may
  // hold several statements separated by semicolons, as open_postgres relies on.
  void exec(std::string_view sql) override {
    const PostgresSql translated = to_postgres(sql);
    Result result(PQexec(conn_, translated.text.c_str()));
    if (!succeeded(result.value)) fail(conn_, result.value, "Exécution SQL impossible");
    note_changes(result.value);
  }

  std::unique_ptr<StatementBackend> prepare(std::string_view sql, bool reused) override {
    return std::make_unique<PostgresStatement>(*this, sql, reused);
  }

  // lastval() is the value last taken from any sequence in this session, so it must follow the
  // insert on this connection; it fails when no sequence has been used yet.
  std::int64_t last_insert_rowid() override {
    Result result(PQexec(conn_, "SELECT lastval()"));
    if (!succeeded(result.value))
      fail(conn_, result.value, "Identifiant de la ligne insérée introuvable");
    return std::strtoll(PQgetvalue(result.value, 0, 0), nullptr, 10);
  }
  int changes() const override { return changes_; }
  // A transaction left in error stays open until rolled back; ACTIVE means a command is in flight.
  bool in_transaction() const override {
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
  }

  PGconn* conn() const { return conn_; }
  // Gives "s1", "s2" and so on; prepared statements belong to the session, so names need only be
  // unique within this connection.
  std::string next_statement_name() { return "s" + std::to_string(++statements_); }
  void note_changes(const PGresult* result) {
    const char* tuples = PQcmdTuples(const_cast<PGresult*>(result));
    // Commands that report no row count leave the previous value in place.
    if (tuples && *tuples) changes_ = std::atoi(tuples);
  }

 private:
  PGconn* conn_;
  int changes_ = 0;
  std::uint64_t statements_ = 0;
};

// Translated once here; sql_.parameters is the placeholder count that execute always sends at
// least.
PostgresStatement::PostgresStatement(PostgresConnection& owner, std::string_view sql, bool reused)
    : owner_(owner), sql_(to_postgres(sql)), reused_(reused) {}

// With three rows, the first call executes and lands on row 0, the next two reach rows 1 and 2,
// and the fourth returns false. A statement without rows returns false right after running.
bool PostgresStatement::step() {
  if (!executed_) {
    execute();
    executed_ = true;
    row_ = -1;
  }
  blobs_.clear();
  ++row_;
  return on_row();
}

void PostgresStatement::execute() {
  // Placeholders never bound are sent as NULL, since the entries added by resize are default
  // Params.
  const std::size_t count =
      std::max<std::size_t>(static_cast<std::size_t>(sql_.parameters), params_.size());
  params_.resize(count);
  std::vector<const char*> values(count);
  std::vector<int> lengths(count);
  std::vector<int> formats(count);
  std::vector<Oid> types(count);
  for (std::size_t k = 0; k < count; ++k) {
    const Param& p = params_[k];
    values[k] = p.null ? nullptr : p.value.c_str();
    // libpq reads lengths and formats only for binary parameters; text values end at their
    // terminating zero.
    lengths[k] = static_cast<int>(p.value.size());
    formats[k] = p.binary ? 1 : 0;
    types[k] = p.type;
  }
  PGconn* conn = owner_.conn();
  const int n = static_cast<int>(count);
  // name_ is set only after a successful prepare, so a failed one is tried again under a new name;
  // the types given at that prepare hold for every later run.
  if (reused_) {
    if (name_.empty()) {
      std::string name = owner_.next_statement_name();
      Result prepared(PQprepare(conn, name.c_str(), sql_.text.c_str(), n, types.data()));
      if (!succeeded(prepared.value)) {
        fail(conn, prepared.value, "Préparation de la requête SQL impossible");
      }
      name_ = std::move(name);
    }
    result_ =
        PQexecPrepared(conn, name_.c_str(), n, values.data(), lengths.data(), formats.data(), 0);
  } else {
    result_ = PQexecParams(conn, sql_.text.c_str(), n, types.data(), values.data(), lengths.data(),
                           formats.data(), 0);
  }
  // The failed result moves into a local Result, leaving result_ empty; it is freed while fail's
  // exception unwinds, after its message was copied.
  if (!succeeded(result_.value)) {
    Result failed;
    failed = result_.value;
    result_.value = nullptr;
    fail(conn, failed.value, "Exécution de la requête SQL impossible");
  }
  owner_.note_changes(result_.value);
}

}  // namespace

// `address` is a libpq connection string or URI.
std::unique_ptr<ConnectionBackend> open_postgres(const std::string& address) {
  PGconn* raw = PQconnectdb(address.c_str());
  // Wrapping first means the throw below closes the half-open connection through the destructor.
  auto connection = std::make_unique<PostgresConnection>(raw);  // finishes `raw` on failure
  // PQconnectdb returns null only when memory runs out.
  if (!raw || PQstatus(raw) != CONNECTION_OK) {
    std::string detail = raw ? PQerrorMessage(raw) : "mémoire insuffisante";
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    // The address may hold a password: only the server's answer goes into the message.
    throw DatabaseError(0, "Connexion à PostgreSQL impossible : " + detail, Failure::connection);
  }
  // Session settings: UTF-8 text, timestamps rendered in UTC, NOTICE messages suppressed.
  connection->exec(
      "SET client_encoding = 'UTF8'; SET TimeZone = 'UTC'; SET client_min_messages = warning");
  return connection;
}

}  // namespace tobaro::db::detail
