/*
 * Builds and posts the opening entry that carries a closed year's balances into the next year, and
 * the contra-entry that cancels it when the year is reopened. carry_forward reads each account's
 * sums from the latest opening still in force up to 31 December. It gives classes 1 to 5, apart
 * from accounts starting with 13, their own lines, and gathers everything else into one line on
 * account 12. reverse_carry_forward nets what was carried for the year and posts each net with the
 * opposite sign. Both finish in post_if_any, which creates the next fiscal year if needed before
 * posting.
 */
#include "modules/accounting/closing.hpp"

#include <fmt/format.h>

#include "modules/accounting/repository.hpp"
#include "modules/fiscal_years/repository.hpp"
#include "modules/ledger/posting.hpp"
#include "util/checked.hpp"

namespace tobaro::accounting {
namespace {

using util::checked_add;
using util::checked_sub;

// The year after annee, padded to four digits, on the first of January: annee 41 gives
// "0042-01-01".
std::string opening_day(int annee) { return fmt::format("{:04}-01-01", annee + 1); }

// The balance is debit minus credit, and the line goes on the side that matches it: 150 becomes a
// debit of 150, -150 a credit of 150. A zero balance adds no line, so settled accounts drop out of
// the entry.
void add_line(ledger::Entry& entry, std::int64_t compte_id, std::int64_t balance) {
  if (balance > 0) entry.lignes.push_back({.compte_id = compte_id, .debit = balance});
  if (balance < 0) entry.lignes.push_back({.compte_id = compte_id, .credit = -balance});
}

// The check comes before any write. An entry with no lines, or only the line on 12, is not posted,
// and the next year is not created either.
void post_if_any(db::Connection& c, const ledger::Entry& entry, int annee) {
  if (entry.lignes.size() < 2) return;  // nothing to carry
  // The next year is created, with true as the last argument, before the entry dated in it is
  // posted.
  if (!fiscal_years::find_by_year(c, entry.boutique_id, annee + 1)) {
    fiscal_years::insert(c, entry.boutique_id, annee + 1, true);
  }
  ledger::post_entry(c, entry);
}

}  // namespace

void carry_forward(db::Connection& c, std::int64_t boutique_id, int annee,
                   std::optional<std::int64_t> user_id) {
  // from and split are the same day, so in account_sums no line falls before split and every
  // amount lands in debit and credit; the open_ columns stay 0. With no opening in force, the
  // window starts at the origin of the books.
  Window w;
  w.to = fmt::format("{:04}-12-31", annee);
  const std::string opening = books_opening(c, boutique_id, w.to);
  w.from = opening.empty() ? std::string("0000-01-01") : opening;
  w.split = w.from;
  ledger::Entry entry{.boutique_id = boutique_id,
                      .journal_code = "AN",
                      .date_ecriture = opening_day(annee),
                      .libelle = fmt::format("Report à nouveau de l'exercice {}", annee),
                      .source_type = "a_nouveau",
                      .source_id = annee,
                      .user_id = user_id};
  std::int64_t carried = 0;  // debit − credit of results moved to 12 (years' results, 13)
  for (const AccountSums& s : account_sums(c, boutique_id, w)) {
    const std::int64_t balance =
        checked_sub(checked_add(s.open_debit, s.debit), checked_add(s.open_credit, s.credit));
    // Result accounts are summed instead of carried. A class 7 balance of -500 and a class 6
    // balance of 300 give carried = -200, which becomes a credit of 200 on 12.
    if (s.classe >= 6 || s.numero.starts_with("13")) {
      carried = checked_add(carried, balance);
    } else {
      add_line(entry, s.compte_id, balance);
    }
  }
  // Account 12 is looked up for the shop. When the summed result is zero, no line is added.
  add_line(entry, ledger::account_id(c, boutique_id, "12"), carried);
  post_if_any(c, entry, annee);
}

void reverse_carry_forward(db::Connection& c, std::int64_t boutique_id, int annee,
                           std::optional<std::int64_t> user_id) {
  ledger::Entry entry{.boutique_id = boutique_id,
                      .journal_code = "AN",
                      .date_ecriture = opening_day(annee),
                      .libelle = fmt::format(
                          "Annulation du report à nouveau de l'exercice {} (réouverture)", annee),
                      .source_type = "a_nouveau",
                      .source_id = annee,
                      .user_id = user_id};
  // carried_forward sums every a_nouveau entry of annee, including earlier contra-entries. A year
  // already reversed therefore nets to 0 on each account, no line is added, and post_if_any posts
  // nothing.
  for (const auto& [compte_id, net] : carried_forward(c, boutique_id, annee)) {
    add_line(entry, compte_id, -net);
  }
  post_if_any(c, entry, annee);
}

}  // namespace tobaro::accounting
