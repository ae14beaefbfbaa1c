/*
 * Builds one account's dump and the figures shown before it. An AccountDump opens a read
 * transaction, reads the schema and checks that every table has a decision, all in its
 * constructor. Each call to next() then advances a stage machine: header, table definitions, rows
 * table by table in table_decisions order, other objects, and COMMIT. It appends until the part
 * has grown by chunk_bytes. The open row statement is kept in rows_ between calls, so one table's
 * rows may span several parts. The destructor releases that statement, then ends the transaction.
 */
#include "modules/backup/service.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <ctime>
#include <stdexcept>

#include "modules/backup/dump_writer.hpp"

namespace tobaro::backup {
namespace {

// Names typed by users go into a comment line: no line break may end the comment early.
std::string one_line(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    // Control characters become spaces, so "A\nB" is written as "A B" and cannot start a new line
    // of SQL.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return line;
}

std::string now_utc() {
  return fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", fmt::gmtime(std::time(nullptr)));
}

void check_decisions(const std::vector<SchemaObject>& schema) {
  const auto missing = missing_decisions(schema);
  if (missing.empty()) return;
  std::string names;
  for (const auto& name : missing) names += (names.empty() ? "" : ", ") + name;
  throw std::logic_error("Tables sans règle de sauvegarde : " + names);
}

}  // namespace

AccountDump::AccountDump(db::Connection connection, std::int64_t account_id,
                         std::size_t chunk_bytes)
    : connection_(std::move(connection)), account_id_(account_id), chunk_bytes_(chunk_bytes) {
  // The first read fixes the snapshot every later read sees.
  connection_.exec(connection_.engine() == db::Engine::postgres
                       ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"
                       : "BEGIN");
  schema_ = read_schema(connection_);
  check_decisions(schema_);
}

AccountDump::~AccountDump() {
  // The row statement is released before the transaction ends.
  rows_.reset();
  try {
    connection_.exec("COMMIT");
  } catch (...) {
    // Only a read transaction: closing the connection ends it anyway.
  }
}

bool AccountDump::next(std::string& out) {
  // Limit for this call: a part stops once it has grown by chunk_bytes past its starting size,
  // checked only between steps. A stage that writes everything at once, such as all table
  // definitions, can therefore overshoot it.
  const std::size_t full = out.size() + chunk_bytes_;
  while (out.size() < full) {
    switch (stage_) {
      case Stage::header:
        write_header(out);
        stage_ = Stage::tables;
        break;
      case Stage::tables:
        for (const SchemaObject& object : schema_) {
          if (object.type == "table") out += object.sql + ";\n";
        }
        stage_ = Stage::rows;
        break;
      case Stage::rows:
        if (!write_rows(out, full)) {
          // write_rows returned false, so the current table is finished or skipped; the next call
          // moves to the next decision, and after the last one to the other objects.
          if (++table_ == table_decisions().size()) stage_ = Stage::other_objects;
        }
        break;
      case Stage::other_objects:
        // Indexes after the rows: built once rather than updated at every insert.
        for (const SchemaObject& object : schema_) {
          if (object.type != "table") out += object.sql + ";\n";
        }
        stage_ = Stage::footer;
        break;
      case Stage::footer:
        out += "COMMIT;\n";
        stage_ = Stage::done;
        // Returns false at once, so the part holding COMMIT is also the last.
        return false;
      case Stage::done:
        return false;
    }
  }
  return stage_ != Stage::done;
}

void AccountDump::write_header(std::string& out) {
  const auto name = account_name(connection_, account_id_);
  if (!name) throw std::runtime_error(fmt::format("Compte {} introuvable", account_id_));
  out += fmt::format(
      "-- Sauvegarde Tobaro du compte n° {} « {} »\n"
      "-- Faite le {} (UTC), schéma version {}.\n"
      "-- Restauration dans une base neuve : tobaro-server restore --database FICHIER "
      "--from CETTE_SAUVEGARDE\n"
      "-- (ou : sqlite3 FICHIER < CETTE_SAUVEGARDE)\n"
      "PRAGMA foreign_keys=OFF;\n"
      "BEGIN;\n",
      account_id_, one_line(*name), now_utc(), schema_version(connection_));
}

bool AccountDump::write_rows(std::string& out, std::size_t full) {
  const TableDecision& decision = table_decisions()[table_];
  // Sessions are never copied: no statement is opened and the table is passed over.
  if (decision.scope == RowScope::never) return false;
  // Opened lazily on the first call for this table and kept across calls until its rows run out.
  if (!rows_) rows_.emplace(select_rows(connection_, decision, account_id_));
  while (out.size() < full) {
    if (!rows_->step()) {
      rows_.reset();
      return false;
    }
    append_insert(out, decision.table, *rows_);
  }
  return true;
}

BackupStats BackupService::stats(std::int64_t account_id) {
  return db_.read([&](db::Connection& c) {
    BackupStats stats;
    stats.database = db_.engine() == db::Engine::postgres ? std::string("PostgreSQL")
                                                          : db_.options().path.filename().string();
    const auto schema = read_schema(c);
    for (const SchemaObject& object : schema) {
      if (object.type == "table") ++stats.table_count;
    }
    stats.size_bytes = database_bytes(c);
    for (const TableDecision& decision : table_decisions()) {
      // The version record and never-copied tables are left out of total_rows.
      if (decision.scope == RowScope::account || decision.scope == RowScope::shared) {
        stats.total_rows += count_rows(c, decision, account_id);
      }
    }
    return stats;
  });
}

std::unique_ptr<AccountDump> BackupService::open_dump(std::int64_t account_id) {
  // open_reader gives the dump its own connection, which it owns until destroyed.
  return std::make_unique<AccountDump>(db_.open_reader(), account_id);
}

}  // namespace tobaro::backup
