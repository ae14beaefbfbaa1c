#include "modules/backup/restore.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.hpp"

namespace tobaro::backup {
namespace {

namespace fs = std::filesystem;

// What the authorizer saw while the current statement was prepared.
struct Prepared {
  bool transaction = false;  // BEGIN, COMMIT, END or ROLLBACK: the load keeps its own
  std::string refused;       // the reason a statement may not run
};

// SQLite calls this for each action while a statement is prepared; SQLITE_DENY makes
// sqlite3_prepare_v2 fail, and run_all then reports `refused` instead of SQLite's message.
// Unlisted actions pass.
int authorize(void* state, int action, const char* first, const char*, const char*, const char*) {
  auto& prepared = *static_cast<Prepared*>(state);
  switch (action) {
    case SQLITE_TRANSACTION:
      prepared.transaction = true;
      return SQLITE_OK;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
      prepared.refused = "ATTACH et DETACH ne sont pas admis dans une sauvegarde";
      return SQLITE_DENY;
    case SQLITE_PRAGMA:
      if (first && sqlite3_stricmp(first, "foreign_keys") == 0) return SQLITE_OK;
      prepared.refused =
          fmt::format("le pragma « {} » n'est pas admis dans une sauvegarde", first ? first : "");
      return SQLITE_DENY;
    default:
      return SQLITE_OK;
  }
}

bool starts_with_word(std::string_view sql, std::string_view word) {
  const auto first = sql.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  sql.remove_prefix(first);
  return sql.size() >= word.size() &&
         sqlite3_strnicmp(sql.data(), word.data(), static_cast<int>(word.size())) == 0;
}

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::int64_t number(db::Connection& c, std::string_view sql) {
  auto s = c.prepare(sql);
  return s.step() ? s.int64(0) : 0;
}

class Loader {
 public:
  explicit Loader(db::Connection& connection) : c_(connection) {}

  void load(std::istream& dump) {
    sqlite3_set_authorizer(c_.handle(), authorize, &prepared_);
    std::string line;
    std::string pending;
    int line_number = 0;
    int first_line = 1;
    while (std::getline(dump, line)) {
      ++line_number;
      if (pending.empty()) first_line = line_number;
      pending += line;
      pending += '\n';
      if (sqlite3_complete(pending.c_str())) {
        run_all(pending, first_line);
        pending.clear();
      }
    }
    sqlite3_set_authorizer(c_.handle(), nullptr, nullptr);
    if (dump.bad()) throw RestoreError("Lecture du fichier de sauvegarde impossible.");
    // Leftover text that is more than comments is a statement cut off midway, and no COMMIT seen
    // means the transaction's end never arrived; either way the dump is refused.
    if (!only_comments(pending) || !committed_) {
      throw RestoreError(
          "La sauvegarde est incomplète (elle ne se termine pas par COMMIT) : le fichier a "
          "sans doute été coupé pendant le téléchargement. Rien n'a été restauré.");
    }
  }

 private:
  // Whether what follows the last statement holds no statement, even an unfinished one.
  bool only_comments(const std::string& text) {
    if (is_blank(text)) return true;
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(c_.handle(), text.c_str(), -1, &raw, &tail);
    sqlite3_finalize(raw);
    // OK with a null statement means the text held only comments or blanks, and a blank tail means
    // nothing followed them.
    return rc == SQLITE_OK && raw == nullptr && is_blank(tail);
  }

  // Runs every statement of `text`, which ends on a complete statement.
  void run_all(const std::string& text, int first_line) {
    const char* rest = text.c_str();
    while (*rest) {
      prepared_ = Prepared{};
      sqlite3_stmt* raw = nullptr;
      const char* tail = nullptr;
      const int rc = sqlite3_prepare_v2(c_.handle(), rest, -1, &raw, &tail);
      if (rc != SQLITE_OK) {
        sqlite3_finalize(raw);
        fail(first_line,
             prepared_.refused.empty() ? sqlite3_errmsg(c_.handle()) : prepared_.refused);
      }
      const std::string_view sql(rest, static_cast<std::size_t>(tail - rest));
      rest = tail;
      if (!raw) continue;  // a comment or blanks
      std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
      // Transaction statements are skipped, not stepped, so the outer transaction of restore_dump
      // stays the only one; a ROLLBACK would mean the dump undoes its own rows.
      if (prepared_.transaction) {
        if (starts_with_word(sql, "ROLLBACK")) {
          fail(first_line, "la sauvegarde annule sa propre transaction");
        }
        if (starts_with_word(sql, "COMMIT") || starts_with_word(sql, "END")) committed_ = true;
        continue;
      }
      int step;
      while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
      }
      // Any other result, such as a constraint failure, stops the load with SQLite's message.
      if (step != SQLITE_DONE) fail(first_line, sqlite3_errmsg(c_.handle()));
    }
  }

  [[noreturn]] static void fail(int line, std::string_view reason) {
    throw RestoreError(
        fmt::format("Instruction refusée (ligne {} de la sauvegarde) : {}. Rien n'a été restauré.",
                    line, reason));
  }

  db::Connection& c_;
  Prepared prepared_;
  bool committed_ = false;
};

void check_loaded(db::Connection& c, int known_version) {
  if (number(c,
             "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
             "AND name = 'schema_migrations'") == 0) {
    throw RestoreError(
        "Ce fichier n'est pas une sauvegarde Tobaro : la version du schéma n'y figure pas. "
        "Rien n'a été restauré.");
  }
  const auto version = number(c, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
  if (version > known_version) {
    throw RestoreError(fmt::format(
        "Cette sauvegarde vient d'une version plus récente de Tobaro (schéma {}, ce programme "
        "connaît le schéma {}). Rien n'a été restauré.",
        version, known_version));
  }
  // Each row of foreign_key_check is one broken reference, with the child table in column 0 and
  // the parent table in column 2; only the first row is reported.
  auto broken = c.prepare("PRAGMA foreign_key_check");
  if (broken.step()) {
    throw RestoreError(fmt::format(
        "La sauvegarde n'est pas cohérente : une ligne de la table « {} » renvoie à une ligne "
        "absente de la table « {} ». Rien n'a été restauré.",
        broken.text(0), broken.text(2)));
  }
}

void remove_database_files(const fs::path& database) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    fs::remove(fs::path(database.string() + suffix), ignored);
  }
}

}  // namespace

RestoreReport restore_dump(const fs::path& database, std::istream& dump, int known_version) {
  // Taken before the open creates the file, so only a file made by this call is removed on
  // failure.
  const bool existed = fs::exists(database);
  try {
    RestoreReport report;
    {
      db::Connection c = db::Connection::open(database, db::ConnectionOptions{});
      // References are checked once, at the end: rows arrive in any order.
      c.exec("PRAGMA foreign_keys = OFF");
      // IMMEDIATE takes the write lock at once, so no other writer can fill the database between
      // the emptiness test and the load.
      c.exec("BEGIN IMMEDIATE");
      try {
        // Any object in sqlite_master, even an index or a view, counts as not empty.
        if (number(c, "SELECT COUNT(*) FROM sqlite_master") != 0) {
          throw RestoreError(fmt::format(
              "La base de données {} n'est pas vide : une sauvegarde se restaure dans une base "
              "neuve. Indiquez un fichier qui n'existe pas encore.",
              database.string()));
        }
        Loader(c).load(dump);
        check_loaded(c, known_version);
        // The connection was opened by this call, so its running total counts exactly the rows the
        // dump inserted, updated or deleted.
        report.rows = sqlite3_total_changes64(c.handle());
        report.schema_version =
            static_cast<int>(number(c, "SELECT MAX(version) FROM schema_migrations"));
        c.exec("COMMIT");
      } catch (...) {
        if (c.in_transaction()) c.exec("ROLLBACK");
        throw;
      }
    }
    return report;
  } catch (const RestoreError&) {
    // Reached after the inner block has closed the connection, so the files are no longer open
    // when removed.
    if (!existed) remove_database_files(database);
    throw;
  } catch (const std::exception& error) {
    if (!existed) remove_database_files(database);
    // Any other failure, such as one from opening the database, comes back as a RestoreError
    // carrying its own text.
    throw RestoreError(fmt::format("Restauration impossible : {}", error.what()));
  }
}

}  // namespace tobaro::backup
