/*
 * Reads and writes the ledger tables: accounts, journals, voucher sequences, entries and lines.
 * The per-posting statements come from c.cached, with their SQL built once into function-local
 * statics. The seed-time inserts use c.prepare on each call. Parameters are numbered, so one value
 * can appear twice in a query.
 */
#include "modules/ledger/repository.hpp"

#include <fmt/format.h>

namespace tobaro::ledger {
namespace {

// Column order here is the index order read_account relies on.
constexpr std::string_view kAccountColumns =
    "id, boutique_id, numero, libelle, classe, type, sens_normal, is_system";

Account read_account(const db::Statement& s) {
  Account a;
  a.id = s.int64(0);
  // A NULL shop stays none, marking a reference-chart account.
  if (!s.is_null(1)) a.boutique_id = s.int64(1);
  a.numero = s.text(2);
  a.libelle = s.text(3);
  a.classe = static_cast<int>(s.int64(4));
  a.type = s.text(5);
  a.sens_normal = s.text(6);
  a.is_system = s.int64(7) != 0;
  return a;
}

}  // namespace

// The lookups and inserts below run for every line of every sale: kept prepared.
std::optional<Account> find_account(db::Connection& c, std::int64_t id) {
  static const std::string sql =
      fmt::format("SELECT {} FROM comptes WHERE id = ?1", kAccountColumns);
  auto s = c.cached(sql);
  s->bind(1, id);
  if (!s->step()) return std::nullopt;
  return read_account(*s);
}

std::optional<Account> find_account_by_numero(db::Connection& c, std::int64_t boutique_id,
                                              std::string_view numero) {
  // ORDER BY boutique_id IS NULL sorts the shop's own row (false, 0) before the reference row
  // (true, 1), and LIMIT 1 keeps the first.
  static const std::string sql = fmt::format(
      "SELECT {} FROM comptes WHERE numero = ?2 AND (boutique_id = ?1 OR boutique_id IS NULL) "
      "ORDER BY boutique_id IS NULL LIMIT 1",
      kAccountColumns);
  auto s = c.cached(sql);
  s->bind(1, boutique_id).bind(2, numero);
  if (!s->step()) return std::nullopt;
  return read_account(*s);
}

std::optional<Journal> find_journal(db::Connection& c, std::string_view code) {
  auto s = c.cached("SELECT id, code, libelle FROM journaux WHERE code = ?1");
  s->bind(1, code);
  if (!s->step()) return std::nullopt;
  return Journal{s->int64(0), s->text(1), s->text(2)};
}

// An upsert: the first call for a shop, journal and year stores and returns 1. Each later call
// increments last_value and returns the new value, giving 1, 2, 3 and so on.
std::int64_t next_piece(db::Connection& c, std::int64_t boutique_id, std::int64_t journal_id,
                        int annee) {
  auto s = c.cached(
      "INSERT INTO piece_sequences (boutique_id, journal_id, annee, last_value) "
      "VALUES (?1, ?2, ?3, 1) "
      "ON CONFLICT (boutique_id, journal_id, annee) DO UPDATE SET last_value = "
      "piece_sequences.last_value + 1 "
      "RETURNING last_value");
  s->bind(1, boutique_id).bind(2, journal_id).bind(3, annee);
  s->step();
  const std::int64_t value = s->int64(0);
  s->run();
  return value;
}

std::int64_t insert_entry(db::Connection& c, const StoredEntry& e) {
  auto s = c.cached(
      "INSERT INTO ecritures (boutique_id, journal_id, numero_piece, libelle, date_ecriture, "
      "source_type, source_id, user_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) RETURNING id");
  s->bind(1, e.boutique_id).bind(2, e.journal_id).bind(3, e.numero_piece).bind(4, e.libelle);
  s->bind(5, e.date_ecriture);
  s->bind(6, e.source_type);
  s->bind(7, e.source_id);
  s->bind(8, e.user_id);
  return db::inserted_id(*s);
}

void insert_line(db::Connection& c, std::int64_t entry_id, const StoredLine& line) {
  auto s = c.cached(
      "INSERT INTO ecriture_lignes (ecriture_id, compte_id, libelle, debit, credit) "
      "VALUES (?1, ?2, ?3, ?4, ?5)");
  s->bind(1, entry_id).bind(2, line.compte_id).bind(3, line.libelle);
  s->bind(4, line.debit).bind(5, line.credit);
  s->run();
}

void insert_reference_account_if_missing(db::Connection& c, const Account& a) {
  // ?1 appears twice, once as the inserted number and once in the NOT EXISTS test. An existing
  // reference account with the same number is therefore left unchanged, label and all.
  auto s = c.prepare(
      "INSERT INTO comptes (boutique_id, numero, libelle, classe, type, sens_normal, is_system) "
      "SELECT NULL, ?1, ?2, ?3, ?4, ?5, 1 "
      "WHERE NOT EXISTS (SELECT 1 FROM comptes WHERE numero = ?1 AND boutique_id IS NULL)");
  s.bind(1, a.numero).bind(2, a.libelle).bind(3, a.classe).bind(4, a.type).bind(5, a.sens_normal);
  s.run();
}

void insert_journal_if_missing(db::Connection& c, std::string_view code, std::string_view libelle) {
  // Any conflict leaves the existing journal row as it is, so its label is not refreshed.
  auto s = c.prepare("INSERT INTO journaux (code, libelle) VALUES (?1, ?2) ON CONFLICT DO NOTHING");
  s.bind(1, code).bind(2, libelle).run();
}

}  // namespace tobaro::ledger
