/*
 * Reads and writes the depenses table for the expense service, one SQL statement per function,
 * each run on the connection it is given so that the service's transaction covers it. Every SELECT
 * of whole rows names the columns of kColumns and hands the stepped statement to read_row, which
 * reads them by position, so the two must change together. Lookups filter on boutique_id as well
 * as id, while the updates and the delete match on the row id alone.
 */
#include "modules/expenses/repository.hpp"

namespace tobaro::expenses {
namespace {

// Order matters: read_row reads column 0 as id through column 9 as ecriture_id.
constexpr const char* kColumns =
    "id, boutique_id, type, montant, mode_paiement, beneficiaire, reference_piece, description, "
    "date_depense, ecriture_id";

// Maps the current row of a statement that has already been stepped onto ExpenseRow; the
// date_depense column lands in date.
ExpenseRow read_row(db::Statement& s) {
  ExpenseRow r;
  r.id = s.int64(0);
  r.boutique_id = s.int64(1);
  r.type = s.text(2);
  r.montant = s.int64(3);
  r.mode_paiement = s.text(4);
  r.beneficiaire = s.text(5);
  r.reference_piece = s.text(6);
  r.description = s.text(7);
  r.date = s.text(8);
  // A NULL ecriture_id leaves the optional empty instead of reading it as 0.
  if (!s.is_null(9)) r.ecriture_id = s.int64(9);
  return r;
}

}  // namespace

// Matching on both id and boutique_id makes another shop's expense look absent, so the result is
// nullopt.
std::optional<ExpenseRow> find_expense(db::Connection& c, std::int64_t boutique_id,
                                       std::int64_t id) {
  auto s = c.cached(std::string("SELECT ") + kColumns +
                    " FROM depenses WHERE id = ?1 AND boutique_id = ?2");
  s->bind(1, id);
  s->bind(2, boutique_id);
  if (!s->step()) return std::nullopt;
  return read_row(*s);
}

// Finds the expense already saved under an idempotency key for this shop, so that a repeated
// create returns it instead of inserting again.
std::optional<ExpenseRow> find_expense_by_key(db::Connection& c, std::int64_t boutique_id,
                                              std::string_view cle) {
  auto s = c.cached(std::string("SELECT ") + kColumns +
                    " FROM depenses WHERE boutique_id = ?1 AND cle_idempotence = ?2");
  s->bind(1, boutique_id);
  s->bind(2, cle);
  if (!s->step()) return std::nullopt;
  return read_row(*s);
}

// Inserts without ecriture_id, which set_expense_entry fills once the entry exists; the new id
// comes back through RETURNING.
std::int64_t insert_expense(db::Connection& c, const ExpenseRow& r,
                            std::optional<std::int64_t> user_id,
                            const std::optional<std::string>& cle) {
  auto s = c.cached(
      "INSERT INTO depenses (boutique_id, type, montant, mode_paiement, beneficiaire, "
      "reference_piece, description, date_depense, user_id, cle_idempotence) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) RETURNING id");
  s->bind(1, r.boutique_id).bind(2, r.type).bind(3, r.montant).bind(4, r.mode_paiement);
  s->bind(5, r.beneficiaire).bind(6, r.reference_piece).bind(7, r.description).bind(8, r.date);
  s->bind(9, user_id).bind(10, cle);
  return db::inserted_id(*s);
}

// Rewrites the editable fields and stamps updated_at with the given instant; boutique_id, user_id,
// the key and ecriture_id are left as they are.
void update_expense(db::Connection& c, const ExpenseRow& r, std::string_view instant) {
  auto s = c.cached(
      "UPDATE depenses SET type = ?2, montant = ?3, mode_paiement = ?4, beneficiaire = ?5, "
      "reference_piece = ?6, description = ?7, date_depense = ?8, updated_at = ?9 WHERE id = ?1");
  s->bind(1, r.id).bind(2, r.type).bind(3, r.montant).bind(4, r.mode_paiement);
  s->bind(5, r.beneficiaire).bind(6, r.reference_piece).bind(7, r.description).bind(8, r.date);
  s->bind(9, instant);
  s->run();
}

void set_expense_entry(db::Connection& c, std::int64_t id,
                       std::optional<std::int64_t> ecriture_id) {
  auto s = c.cached("UPDATE depenses SET ecriture_id = ?2 WHERE id = ?1");
  s->bind(1, id).bind(2, ecriture_id);
  s->run();
}

void delete_expense(db::Connection& c, std::int64_t id) {
  auto s = c.cached("DELETE FROM depenses WHERE id = ?1");
  s->bind(1, id);
  s->run();
}

// Counts all the shop's expenses, then reads one page, newest day first and highest id first
// within a day, so that paging stays stable. Example: limit 15 and offset 30 give rows 31 to 45,
// while total stays the full count.
ExpensePage list_expenses(db::Connection& c, std::int64_t boutique_id, std::int64_t limit,
                          std::int64_t offset) {
  ExpensePage page;
  {
    auto s = c.cached("SELECT COUNT(*) FROM depenses WHERE boutique_id = ?1");
    s->bind(1, boutique_id);
    if (s->step()) page.total = s->int64(0);
  }
  auto s = c.cached(std::string("SELECT ") + kColumns +
                    " FROM depenses WHERE boutique_id = ?1 ORDER BY date_depense DESC, id DESC "
                    "LIMIT ?2 OFFSET ?3");
  s->bind(1, boutique_id).bind(2, limit).bind(3, offset);
  while (s->step()) page.rows.push_back(read_row(*s));
  return page;
}

// Days are compared as text, which orders correctly in the YYYY-MM-DD form; from is included and
// to is excluded.
std::vector<DatedAmount> expenses_between(db::Connection& c, std::int64_t boutique_id,
                                          std::string_view from, std::string_view to) {
  auto s = c.cached(
      "SELECT date_depense, type, montant FROM depenses WHERE boutique_id = ?1 AND "
      "date_depense >= ?2 AND date_depense < ?3");
  s->bind(1, boutique_id).bind(2, from).bind(3, to);
  std::vector<DatedAmount> out;
  while (s->step()) out.push_back(DatedAmount{s->text(0), s->text(1), s->int64(2)});
  return out;
}

}  // namespace tobaro::expenses
