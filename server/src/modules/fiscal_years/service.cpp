/*
 * Manages a shop's fiscal years inside database transactions and supplies the checks that
 * ensure_current_year and check_open offer to modules writing dated records.
 */
#include "modules/fiscal_years/service.hpp"

#include <fmt/format.h>

#include "domain/refusal.hpp"
#include "util/time.hpp"

namespace tobaro::fiscal_years {

std::vector<FiscalYear> FiscalYearService::list(std::int64_t boutique_id) {
  return db_.read([&](db::Connection& c) { return list_for_shop(c, boutique_id); });
}

FiscalYear FiscalYearService::create(std::int64_t boutique_id, int annee, bool is_active) {
  return db_.write([&](db::Connection& c) {
    if (find_by_year(c, boutique_id, annee)) {
      // Only one row per shop and year: creating the same year a second time is refused with 422.
      throw domain::Refusal(422, std::string(texts::kExists));
    }
    const std::int64_t id = insert(c, boutique_id, annee, is_active);
    // The row is read back so that created_at and the other stored values come from the database.
    return *find_for_shop(c, boutique_id, id);
  });
}

FiscalYear FiscalYearService::toggle(std::int64_t boutique_id, std::int64_t id,
                                     std::optional<std::int64_t> user_id) {
  return db_.write([&](db::Connection& c) {
    const auto year = find_for_shop(c, boutique_id, id);
    if (!year) throw domain::not_found(texts::kNotFound);
    set_active(c, id, !year->is_active);
    FiscalYear changed = *find_for_shop(c, boutique_id, id);
    // The optional hook runs in the same transaction, on the state after the change.
    if (on_toggle_) on_toggle_(c, changed, user_id);
    return changed;
  });
}

void FiscalYearService::remove(std::int64_t boutique_id, std::int64_t id) {
  db_.write([&](db::Connection& c) {
    const auto year = find_for_shop(c, boutique_id, id);
    if (!year) throw domain::not_found(texts::kNotFound);
    // A year with any ledger entry or stock movement dated in it cannot be deleted.
    if (has_operations(c, boutique_id, year->annee)) {
      throw domain::Refusal(422, std::string(texts::kNotEmpty));
    }
    fiscal_years::remove(c, id);
  });
}

void ensure_current_year(db::Connection& c, std::int64_t boutique_id) {
  const int year = util::current_year_utc();
  if (!find_by_year(c, boutique_id, year)) insert(c, boutique_id, year, true);
}

// A closed year is refused with 422. A missing year is opened on the spot only when it is the
// current UTC year; otherwise it is refused.
void check_open(db::Connection& c, std::int64_t boutique_id, int annee) {
  const auto year = find_by_year(c, boutique_id, annee);
  if (year) {
    if (!year->is_active)
      throw domain::Refusal(422, fmt::format("L'exercice {} est clôturé.", annee));
    return;
  }
  if (annee == util::current_year_utc()) {
    insert(c, boutique_id, annee, true);
    return;
  }
  throw domain::Refusal(422,
                        fmt::format("L'exercice {} n'est pas ouvert pour cette boutique.", annee));
}

}  // namespace tobaro::fiscal_years
