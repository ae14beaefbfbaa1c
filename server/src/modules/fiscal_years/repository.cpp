/*
 * Reads and writes annees_vente, the fiscal years of each shop, and tells whether a year already
 * holds ledger or stock records. read_row reads the columns in kColumns order. Most queries are
 * prepared on each call; only find_by_year keeps a cached statement, built from a function-local
 * static string.
 */
#include "modules/fiscal_years/repository.hpp"

#include <fmt/format.h>

namespace tobaro::fiscal_years {
namespace {

constexpr std::string_view kColumns = "id, boutique_id, annee, is_active, created_at";

FiscalYear read_row(const db::Statement& s) {
  // is_active is written as 0 or 1, and any nonzero value reads as true.
  return FiscalYear{.id = s.int64(0),
                    .boutique_id = s.int64(1),
                    .annee = static_cast<int>(s.int64(2)),
                    .is_active = s.int64(3) != 0,
                    .created_at = s.text(4)};
}

}  // namespace

std::vector<FiscalYear> list_for_shop(db::Connection& c, std::int64_t boutique_id) {
  auto s = c.prepare(fmt::format(
      "SELECT {} FROM annees_vente WHERE boutique_id = ?1 ORDER BY annee DESC", kColumns));
  s.bind(1, boutique_id);
  std::vector<FiscalYear> list;
  while (s.step()) list.push_back(read_row(s));
  return list;
}

std::optional<FiscalYear> find_for_shop(db::Connection& c, std::int64_t boutique_id,
                                        std::int64_t id) {
  auto s = c.prepare(
      fmt::format("SELECT {} FROM annees_vente WHERE id = ?1 AND boutique_id = ?2", kColumns));
  s.bind(1, id).bind(2, boutique_id);
  if (!s.step()) return std::nullopt;
  return read_row(s);
}

std::optional<FiscalYear> find_by_year(db::Connection& c, std::int64_t boutique_id, int annee) {
  // Every sale and every posting asks: kept prepared.
  static const std::string sql =
      fmt::format("SELECT {} FROM annees_vente WHERE boutique_id = ?1 AND annee = ?2", kColumns);
  // The SQL text is built once, on the first call, so the cache sees the same string every time.
  auto s = c.cached(sql);
  s->bind(1, boutique_id).bind(2, annee);
  if (!s->step()) return std::nullopt;
  return read_row(*s);
}

std::int64_t insert(db::Connection& c, std::int64_t boutique_id, int annee, bool is_active) {
  auto s =
      c.prepare("INSERT INTO annees_vente (boutique_id, annee, is_active) VALUES (?1, ?2, ?3)");
  s.bind(1, boutique_id).bind(2, annee).bind(3, is_active ? 1 : 0);
  s.run();
  // The id comes from the connection's last insert, so no other insert may run between run and
  // this read.
  return c.last_insert_rowid();
}

void set_active(db::Connection& c, std::int64_t id, bool is_active) {
  // updated_at comes from the database clock, in UTC with milliseconds, not from an instant passed
  // in.
  auto s = c.prepare(
      "UPDATE annees_vente SET is_active = ?2, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
      "WHERE id = ?1");
  s.bind(1, id).bind(2, is_active ? 1 : 0);
  s.run();
}

void remove(db::Connection& c, std::int64_t id) {
  auto s = c.prepare("DELETE FROM annees_vente WHERE id = ?1");
  s.bind(1, id).run();
}

bool has_operations(db::Connection& c, std::int64_t boutique_id, int annee) {
  // Years are zero-padded to four digits, so year N gives the text range N-01-01 up to, but not
  // including, (N+1)-01-01.
  const std::string from = fmt::format("{:04}-01-01", annee);
  const std::string to = fmt::format("{:04}-01-01", annee + 1);
  auto s = c.prepare(
      "SELECT 1 FROM ecritures WHERE boutique_id = ?1 AND date_ecriture >= ?2 "
      "AND date_ecriture < ?3 "
      "UNION ALL SELECT 1 FROM mouvements_stock WHERE boutique_id = ?1 AND date >= ?2 "
      "AND date < ?3 LIMIT 1");
  s.bind(1, boutique_id).bind(2, from).bind(3, to);
  // LIMIT 1 applies to the whole UNION ALL; one row from either table is enough to answer true.
  return s.step();
}

}  // namespace tobaro::fiscal_years
