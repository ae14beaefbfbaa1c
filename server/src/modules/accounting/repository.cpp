/*
 * Holds the SQL of the accounting module over the comptes, journaux, ecritures and ecriture_lignes
 * tables. Each function prepares one statement on the given connection, binds numbered parameters
 * and maps the rows into structs. An account is visible to a shop when it belongs to that shop or
 * has no shop (boutique_id NULL). Entry listings pick entry ids first, then join their lines and
 * fold consecutive rows back into entries. The balance and ledger queries read a Window of from,
 * split and to days.
 */
#include "modules/accounting/repository.hpp"

#include <fmt/format.h>

#include <unordered_map>

namespace tobaro::accounting {
namespace {

// The column order must match the indexes read by read_account, 0 to 7.
constexpr std::string_view kAccountColumns =
    "id, boutique_id, numero, libelle, classe, type, sens_normal, is_system";

// A NULL boutique_id leaves the field at its default; only shop-owned accounts carry one.
ledger::Account read_account(const db::Statement& s) {
  ledger::Account a;
  a.id = s.int64(0);
  if (!s.is_null(1)) a.boutique_id = s.int64(1);
  a.numero = s.text(2);
  a.libelle = s.text(3);
  a.classe = static_cast<int>(s.int64(4));
  a.type = s.text(5);
  a.sens_normal = s.text(6);
  a.is_system = s.int64(7) != 0;
  return a;
}

// The filter of the entry list, parameters ?1 (shop) to ?5.
constexpr std::string_view kEntryWhere =
    "e.boutique_id = ?1 AND (CAST(?2 AS INTEGER) IS NULL OR e.journal_id = ?2) "
    "AND e.date_ecriture >= ?3 AND e.date_ecriture <= ?4 "
    "AND (?5 = '' OR lower(e.numero_piece) LIKE ?5 ESCAPE '!' "
    "OR lower(e.libelle) LIKE ?5 ESCAPE '!')";

// Empty dates widen to 0000-01-01 and 9999-12-31, which keeps every AAAA-MM-JJ day in range under
// text comparison. A NULL journal_id turns CAST(?2 AS INTEGER) IS NULL true, so every journal
// matches. An empty search matches all. Otherwise it is used as a LIKE pattern against lowercased
// fields, with ! as the escape character.
void bind_filter(db::Statement& s, std::int64_t boutique_id, const EntryFilter& f) {
  s.bind(1, boutique_id).bind(2, f.journal_id);
  s.bind(3, f.date_debut.empty() ? std::string("0000-01-01") : f.date_debut);
  s.bind(4, f.date_fin.empty() ? std::string("9999-12-31") : f.date_fin);
  s.bind(5, f.search);
}

// Rows of entries joined with their lines, in the order the query gives; consecutive rows of
// one entry are folded into it. Columns: entry (0..8), line (9..14).
std::vector<ListedEntry> fold_entries(db::Statement& s) {
  std::vector<ListedEntry> list;
  while (s.step()) {
    const std::int64_t id = s.int64(0);
    // A new entry starts whenever the id changes, so each entry's rows must come one after
    // another. Both callers ensure this: one orders by e.id after the date, the other fetches a
    // single entry.
    if (list.empty() || list.back().id != id) {
      ListedEntry e;
      e.id = id;
      e.numero_piece = s.text(1);
      e.libelle = s.text(2);
      e.date_ecriture = s.text(3);
      e.journal_id = s.int64(4);
      e.journal_code = s.text(5);
      e.journal_libelle = s.text(6);
      if (!s.is_null(7)) e.source_type = s.text(7);
      e.created_at = s.text(8);
      list.push_back(std::move(e));
    }
    // Every row carries one line, including the row that opened the entry.
    list.back().lignes.push_back(ListedLine{.compte_numero = s.text(9),
                                            .compte_libelle = s.text(10),
                                            .compte_id = s.int64(11),
                                            .libelle = s.text(12),
                                            .debit = s.int64(13),
                                            .credit = s.int64(14)});
  }
  return list;
}

// The columns sit at the indexes fold_entries reads: 0 to 8 for the entry and its journal, 9 to 14
// for the account and the line.
constexpr std::string_view kEntryColumns =
    "e.id, e.numero_piece, e.libelle, e.date_ecriture, e.journal_id, j.code, j.libelle, "
    "e.source_type, e.created_at, c.numero, c.libelle, c.id, l.libelle, l.debit, l.credit";

}  // namespace

std::vector<ledger::Account> list_accounts(db::Connection& c, std::int64_t boutique_id,
                                           std::optional<int> classe, const std::string& search) {
  // Lists the shared accounts and the shop's own. The search is matched as given against the
  // number, and against the lowercased label.
  auto s = c.prepare(
      fmt::format("SELECT {} FROM comptes WHERE (boutique_id IS NULL OR boutique_id = ?1) "
                  "AND (CAST(?2 AS INTEGER) IS NULL OR classe = ?2) "
                  "AND (?3 = '' OR numero LIKE ?3 ESCAPE '!' OR lower(libelle) LIKE ?3 ESCAPE '!') "
                  "ORDER BY numero, boutique_id",
                  kAccountColumns));
  s.bind(1, boutique_id);
  // An absent class binds NULL, which the CAST ... IS NULL test turns into no filter on class.
  if (classe) {
    s.bind(2, static_cast<std::int64_t>(*classe));
  } else {
    s.bind(2, nullptr);
  }
  s.bind(3, search);
  std::vector<ledger::Account> list;
  while (s.step()) list.push_back(read_account(s));
  return list;
}

std::optional<ledger::Account> find_visible_account(db::Connection& c, std::int64_t boutique_id,
                                                    std::int64_t id) {
  auto s = c.prepare(fmt::format(
      "SELECT {} FROM comptes WHERE id = ?1 AND (boutique_id IS NULL OR boutique_id = ?2)",
      kAccountColumns));
  s.bind(1, id).bind(2, boutique_id);
  if (!s.step()) return std::nullopt;
  return read_account(s);
}

// A number counts as taken when the shop or any shared account already uses it.
bool numero_taken(db::Connection& c, std::int64_t boutique_id, const std::string& numero) {
  auto s = c.prepare(
      "SELECT 1 FROM comptes WHERE numero = ?2 AND (boutique_id IS NULL OR boutique_id = ?1)");
  s.bind(1, boutique_id).bind(2, numero);
  return s.step();
}

// Tries prefixes from longest to shortest: for 4011 it looks up 401, then 40, then 4, and returns
// the first one found. ORDER BY boutique_id LIMIT 1 keeps a single row when a shared account and a
// shop account have the same number.
std::optional<ledger::Account> parent_account(db::Connection& c, std::int64_t boutique_id,
                                              const std::string& numero) {
  // The candidates are the prefixes themselves: at most eleven, compared by equality.
  for (std::size_t length = numero.size() - 1; length >= 1; --length) {
    auto s = c.prepare(fmt::format(
        "SELECT {} FROM comptes WHERE numero = ?2 AND (boutique_id IS NULL OR boutique_id = ?1) "
        "ORDER BY boutique_id LIMIT 1",
        kAccountColumns));
    s.bind(1, boutique_id).bind(2, numero.substr(0, length));
    if (s.step()) return read_account(s);
  }
  return std::nullopt;
}

// Shop accounts are always inserted with is_system 0. The new id comes back through RETURNING.
std::int64_t insert_shop_account(db::Connection& c, std::int64_t boutique_id,
                                 const ledger::Account& a) {
  auto s = c.prepare(
      "INSERT INTO comptes (boutique_id, numero, libelle, classe, type, sens_normal, is_system) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0) RETURNING id");
  s.bind(1, boutique_id).bind(2, a.numero).bind(3, a.libelle).bind(4, a.classe);
  s.bind(5, a.type).bind(6, a.sens_normal);
  return db::inserted_id(s);
}

// LIMIT 1 stops at the first line found; any line on the account is enough.
bool account_has_lines(db::Connection& c, std::int64_t compte_id) {
  auto s = c.prepare("SELECT 1 FROM ecriture_lignes WHERE compte_id = ?1 LIMIT 1");
  s.bind(1, compte_id);
  return s.step();
}

// The is_system = 0 condition means a system account's id deletes nothing.
void delete_account(db::Connection& c, std::int64_t compte_id) {
  auto s = c.prepare("DELETE FROM comptes WHERE id = ?1 AND is_system = 0");
  s.bind(1, compte_id).run();
}

std::vector<ledger::Journal> list_journals(db::Connection& c) {
  auto s = c.prepare("SELECT id, code, libelle FROM journaux ORDER BY code");
  std::vector<ledger::Journal> list;
  while (s.step()) list.push_back(ledger::Journal{s.int64(0), s.text(1), s.text(2)});
  return list;
}

// Counts with the same filter and bindings as page_entries, so the total matches the pages.
std::int64_t count_entries(db::Connection& c, std::int64_t boutique_id, const EntryFilter& f) {
  auto s = c.prepare(fmt::format("SELECT COUNT(*) FROM ecritures e WHERE {}", kEntryWhere));
  bind_filter(s, boutique_id, f);
  s.step();
  return s.int64(0);
}

std::vector<ListedEntry> page_entries(db::Connection& c, std::int64_t boutique_id,
                                      const EntryFilter& f, std::int64_t limit,
                                      std::int64_t offset) {
  // The inner query pages entry ids (LIMIT ?6 OFFSET ?7) before the lines are joined, so the limit
  // counts entries rather than lines. The outer ORDER BY repeats the same order and lists lines by
  // id within each entry.
  auto s = c.prepare(fmt::format(
      "SELECT {cols} FROM (SELECT e.id FROM ecritures e WHERE {where} "
      "ORDER BY e.date_ecriture DESC, e.id DESC LIMIT ?6 OFFSET ?7) p "
      "JOIN ecritures e ON e.id = p.id JOIN journaux j ON j.id = e.journal_id "
      "JOIN ecriture_lignes l ON l.ecriture_id = e.id JOIN comptes c ON c.id = l.compte_id "
      "ORDER BY e.date_ecriture DESC, e.id DESC, l.id",
      fmt::arg("cols", kEntryColumns), fmt::arg("where", kEntryWhere)));
  bind_filter(s, boutique_id, f);
  s.bind(6, limit).bind(7, offset);
  return fold_entries(s);
}

std::optional<ListedEntry> find_entry(db::Connection& c, std::int64_t boutique_id,
                                      std::int64_t id) {
  // The id and the shop must both match, so another shop's entry reads as absent. An entry without
  // lines also gives no rows, and so nullopt.
  auto s = c.prepare(fmt::format(
      "SELECT {} FROM ecritures e JOIN journaux j ON j.id = e.journal_id "
      "JOIN ecriture_lignes l ON l.ecriture_id = e.id JOIN comptes c ON c.id = l.compte_id "
      "WHERE e.id = ?1 AND e.boutique_id = ?2 ORDER BY l.id",
      kEntryColumns));
  s.bind(1, id).bind(2, boutique_id);
  auto list = fold_entries(s);
  if (list.empty()) return std::nullopt;
  return std::move(list.front());
}

std::optional<std::int64_t> entry_by_key(db::Connection& c, std::int64_t boutique_id,
                                         const std::string& key) {
  auto s = c.prepare("SELECT id FROM ecritures WHERE boutique_id = ?1 AND cle_idempotence = ?2");
  s.bind(1, boutique_id).bind(2, key);
  if (!s.step()) return std::nullopt;
  return s.int64(0);
}

void set_entry_key(db::Connection& c, std::int64_t entry_id, const std::string& key) {
  // The key is stored on an entry that is already written, matched by id alone.
  auto s = c.prepare("UPDATE ecritures SET cle_idempotence = ?2 WHERE id = ?1");
  s.bind(1, entry_id).bind(2, key).run();
}

std::vector<AccountSums> account_sums(db::Connection& c, std::int64_t boutique_id, const Window& w,
                                      std::optional<std::int64_t> compte_id,
                                      std::optional<int> min_classe) {
  // Sums per account within [from, to]: the open_ columns take days before split, and the movement
  // columns take days from split on. When split equals from, as in the closing, the open sums are
  // 0. Only accounts with a line in the window appear. min_classe keeps classes at or above it,
  // and compte_id limits the result to one account.
  auto s = c.prepare(
      "SELECT c.id, c.numero, c.libelle, c.classe, c.type, "
      "CAST(SUM(CASE WHEN e.date_ecriture < ?3 THEN l.debit ELSE 0 END) AS BIGINT), "
      "CAST(SUM(CASE WHEN e.date_ecriture < ?3 THEN l.credit ELSE 0 END) AS BIGINT), "
      "CAST(SUM(CASE WHEN e.date_ecriture >= ?3 THEN l.debit ELSE 0 END) AS BIGINT), "
      "CAST(SUM(CASE WHEN e.date_ecriture >= ?3 THEN l.credit ELSE 0 END) AS BIGINT) "
      "FROM ecritures e JOIN ecriture_lignes l ON l.ecriture_id = e.id "
      "JOIN comptes c ON c.id = l.compte_id "
      "WHERE e.boutique_id = ?1 AND e.date_ecriture >= ?2 AND e.date_ecriture <= ?4 "
      "AND (CAST(?5 AS INTEGER) IS NULL OR l.compte_id = ?5) "
      "AND (CAST(?6 AS INTEGER) IS NULL OR c.classe >= ?6) "
      "GROUP BY c.id, c.numero, c.libelle, c.classe, c.type ORDER BY c.numero, c.id");
  s.bind(1, boutique_id).bind(2, w.from).bind(3, w.split).bind(4, w.to).bind(5, compte_id);
  if (min_classe) {
    s.bind(6, static_cast<std::int64_t>(*min_classe));
  } else {
    s.bind(6, nullptr);
  }
  std::vector<AccountSums> list;
  while (s.step()) {
    list.push_back(AccountSums{.compte_id = s.int64(0),
                               .numero = s.text(1),
                               .libelle = s.text(2),
                               .classe = static_cast<int>(s.int64(3)),
                               .type = s.text(4),
                               .open_debit = s.int64(5),
                               .open_credit = s.int64(6),
                               .debit = s.int64(7),
                               .credit = s.int64(8)});
  }
  return list;
}

std::int64_t count_ledger_lines(db::Connection& c, std::int64_t boutique_id, const Window& w,
                                std::optional<std::int64_t> compte_id) {
  // Uses the same bounds as ledger_lines, from split to to, so the pager counts exactly the lines
  // that are listed.
  auto s = c.prepare(
      "SELECT COUNT(*) FROM ecritures e JOIN ecriture_lignes l ON l.ecriture_id = e.id "
      "WHERE e.boutique_id = ?1 AND e.date_ecriture >= ?2 AND e.date_ecriture <= ?3 "
      "AND (CAST(?4 AS INTEGER) IS NULL OR l.compte_id = ?4)");
  s.bind(1, boutique_id).bind(2, w.split).bind(3, w.to).bind(4, compte_id);
  s.step();
  return s.int64(0);
}

std::vector<LedgerLine> ledger_lines(db::Connection& c, std::int64_t boutique_id, const Window& w,
                                     std::optional<std::int64_t> compte_id, std::int64_t limit,
                                     std::int64_t offset) {
  // The running sum is a window over the whole period, so that a page starts where the
  // previous one ended.
  auto s = c.prepare(
      "SELECT compte_id, date_ecriture, numero_piece, code, libelle, debit, credit, cumul FROM ("
      "SELECT l.compte_id, c.numero, e.date_ecriture, e.id AS ecriture_id, l.id AS ligne_id, "
      "e.numero_piece, j.code, l.libelle, l.debit, l.credit, "
      "CAST(SUM(l.debit - l.credit) OVER (PARTITION BY l.compte_id ORDER BY e.date_ecriture, "
      "e.id, l.id ROWS UNBOUNDED PRECEDING) AS BIGINT) AS cumul "
      "FROM ecritures e JOIN ecriture_lignes l ON l.ecriture_id = e.id "
      "JOIN comptes c ON c.id = l.compte_id JOIN journaux j ON j.id = e.journal_id "
      "WHERE e.boutique_id = ?1 AND e.date_ecriture >= ?2 AND e.date_ecriture <= ?3 "
      "AND (CAST(?4 AS INTEGER) IS NULL OR l.compte_id = ?4)) m "
      "ORDER BY numero, compte_id, date_ecriture, ecriture_id, ligne_id LIMIT ?5 OFFSET ?6");
  // Lines before split are not selected, so cumul starts from zero at split. Ordering by number,
  // account, date, entry and line keeps OFFSET pages stable and in step with the running sum.
  s.bind(1, boutique_id).bind(2, w.split).bind(3, w.to).bind(4, compte_id);
  s.bind(5, limit).bind(6, offset);
  std::vector<LedgerLine> list;
  while (s.step()) {
    list.push_back(LedgerLine{.compte_id = s.int64(0),
                              .date = s.text(1),
                              .numero_piece = s.text(2),
                              .journal = s.text(3),
                              .libelle = s.text(4),
                              .debit = s.int64(5),
                              .credit = s.int64(6),
                              .cumul = s.int64(7)});
  }
  return list;
}

std::string books_opening(db::Connection& c, std::int64_t boutique_id, const std::string& to) {
  // A carried-forward entry counts while the year it carries is closed: reopening a year
  // reverses its entry, and the books run from the origin again.
  auto s = c.prepare(
      "SELECT MAX(e.date_ecriture) FROM ecritures e JOIN annees_vente a "
      "ON a.boutique_id = e.boutique_id AND a.annee = e.source_id AND a.is_active = 0 "
      "WHERE e.boutique_id = ?1 AND e.source_type = 'a_nouveau' AND e.date_ecriture <= ?2");
  // Returns the latest a_nouveau date on or before to whose year has is_active 0 in annees_vente,
  // or an empty string when there is none.
  s.bind(1, boutique_id).bind(2, to);
  if (!s.step() || s.is_null(0)) return "";
  return s.text(0);
}

std::pair<std::string, std::string> shop_heading(db::Connection& c, std::int64_t boutique_id) {
  // An unknown shop gives an empty name and the UTC time zone.
  auto s = c.prepare("SELECT nom, time_zone FROM boutiques WHERE id = ?1");
  s.bind(1, boutique_id);
  if (!s.step()) return {"", "UTC"};
  return {s.text(0), s.text(1)};
}

std::vector<std::pair<std::int64_t, std::int64_t>> carried_forward(db::Connection& c,
                                                                   std::int64_t boutique_id,
                                                                   int annee) {
  // Nets debit minus credit per account over every a_nouveau entry with source_id annee,
  // contra-entries included. After a carry and its reversal, each net is 0.
  auto s = c.prepare(
      "SELECT l.compte_id, CAST(SUM(l.debit - l.credit) AS BIGINT) FROM ecritures e "
      "JOIN ecriture_lignes l ON l.ecriture_id = e.id WHERE e.boutique_id = ?1 "
      "AND e.source_type = 'a_nouveau' AND e.source_id = ?2 GROUP BY l.compte_id "
      "ORDER BY l.compte_id");
  s.bind(1, boutique_id).bind(2, annee);
  std::vector<std::pair<std::int64_t, std::int64_t>> list;
  while (s.step()) list.emplace_back(s.int64(0), s.int64(1));
  return list;
}

std::vector<ExportLine> export_lines(db::Connection& c, std::int64_t boutique_id,
                                     const std::string& from, const std::string& to) {
  // Lists every line of the shop's entries between from and to inclusive, in date, entry and line
  // order, with the journal and account labels joined.
  auto s = c.prepare(
      "SELECT j.code, j.libelle, e.numero_piece, e.date_ecriture, c.numero, c.libelle, "
      "l.libelle, l.debit, l.credit, e.created_at "
      "FROM ecritures e JOIN ecriture_lignes l ON l.ecriture_id = e.id "
      "JOIN comptes c ON c.id = l.compte_id JOIN journaux j ON j.id = e.journal_id "
      "WHERE e.boutique_id = ?1 AND e.date_ecriture >= ?2 AND e.date_ecriture <= ?3 "
      "ORDER BY e.date_ecriture, e.id, l.id");
  s.bind(1, boutique_id).bind(2, from).bind(3, to);
  std::vector<ExportLine> list;
  while (s.step()) {
    list.push_back(ExportLine{.journal_code = s.text(0),
                              .journal_libelle = s.text(1),
                              .numero_piece = s.text(2),
                              .date_ecriture = s.text(3),
                              .compte_numero = s.text(4),
                              .compte_libelle = s.text(5),
                              .libelle = s.text(6),
                              .debit = s.int64(7),
                              .credit = s.int64(8),
                              .created_at = s.text(9)});
  }
  return list;
}

}  // namespace tobaro::accounting
