/*
 * Applies the business rules for shop expenses and keeps the ledger and the till in step with the
 * depenses table. Each write runs inside one db_.write transaction: validation first, then the
 * repository change, then a ledger entry through book and, for cash, a till movement through
 * till_movement. An update or a removal first posts the reverse of the old entry and of the old
 * till movement. The kTypes table and the mode functions give each expense its charge account,
 * treasury account and journal. The clock is read once per call, so the shop's today and the till
 * instant agree.
 */
#include "modules/expenses/service.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>

#include "domain/refusal.hpp"
#include "modules/cash/day_state.hpp"
#include "modules/cash/movements.hpp"
#include "modules/ledger/posting.hpp"
#include "util/checked.hpp"
#include "util/time.hpp"
#include "util/zone_time.hpp"

namespace tobaro::expenses {
namespace {

struct TypeAccount {
  std::string_view type;
  std::string_view compte;
};
// Charges by nature: rent, wages, utilities, goods bought outside replenishment, transport,
// and everything else as sundry charges.
constexpr std::array<TypeAccount, 6> kTypes{{{"loyer", "622"},
                                             {"salaire", "661"},
                                             {"électricité", "6052"},
                                             {"achat marchandise", "601"},
                                             {"transport", "618"},
                                             {"autres", "658"}}};

// Cash goes to journal CA, cheque and transfer to BQ, and each other mode (the mobile money ones)
// to MM.
std::string_view journal_of(std::string_view mode) {
  if (mode == "especes") return "CA";
  if (mode == "cheque" || mode == "virement") return "BQ";
  return "MM";
}

bool in_cash(const ExpenseRow& e) { return e.mode_paiement == "especes"; }

// The expense's entry: its charge account against the treasury of its mode; `reverse` books
// the same amounts the other way, which takes a previous entry back.
ledger::Entry expense_entry(db::Connection& c, const ExpenseRow& e, std::int64_t user_id,
                            bool reverse) {
  const std::int64_t charge = ledger::account_id(c, e.boutique_id, charge_account(e.type));
  const std::int64_t tresor =
      ledger::account_id(c, e.boutique_id, treasury_account(e.mode_paiement));
  ledger::Entry entry{
      .boutique_id = e.boutique_id,
      .journal_code = std::string(journal_of(e.mode_paiement)),
      .date_ecriture = e.date,
      .libelle = reverse ? fmt::format("Annulation de la dépense n° {} ({})", e.id, e.type)
                         : fmt::format("Dépense n° {} ({})", e.id, e.type),
      .source_type = "depense",
      .source_id = e.id,
      .user_id = user_id};
  // Forward, the charge account is debited and the treasury account credited; reversed, the two
  // sides swap. Example: a 5000 expense paid by wave debits the charge account 5000 and credits
  // the "5521" account 5000, and its reversal does the opposite.
  entry.lignes.push_back({.compte_id = reverse ? tresor : charge, .debit = e.montant});
  entry.lignes.push_back({.compte_id = reverse ? charge : tresor, .credit = e.montant});
  return entry;
}

// Money out of the till for a cash expense (in when `back`). An expense for an earlier day is
// placed at noon of that day, so that it counts there.
void till_movement(db::Connection& c, const ExpenseRow& e, std::int64_t user_id,
                   const std::string& today, std::int64_t at, bool back) {
  // Non-cash modes never touch the till, and an amount of zero writes no movement.
  if (!in_cash(e) || e.montant == 0) return;
  // The amount is negative when money goes out and positive when a previous expense is taken back.
  cash::record_cash_movement(
      c, cash::CashMovement{
             .boutique_id = e.boutique_id,
             .instant = e.date == today ? util::utc_instant(at) : e.date + "T12:00:00.000Z",
             .montant = back ? e.montant : -e.montant,
             .moyen = "especes",
             .motif = cash::CashReason::depense,
             .source_id = e.id,
             .user_id = user_id,
             .libelle = back ? fmt::format("Annulation de la dépense n° {}", e.id)
                             : fmt::format("Dépense n° {} ({})", e.id, e.type)});
}

// Meaning checks that need no database: kind, mode, date within the shop's calendar.
ExpenseRow checked_row(const ExpenseInput& input, std::int64_t boutique_id,
                       const std::string& today) {
  // Collects every failing field before throwing, so the form can show all its errors at once; the
  // refusal's message is the first text of the first entry in the errors object.
  domain::Json errors = domain::Json::object();
  if (!is_expense_type(input.type)) errors["type"] = domain::Json::array({texts::kBadType});
  if (!is_expense_mode(input.mode_paiement)) {
    errors["mode_paiement"] = domain::Json::array({texts::kBadMode});
  }
  // An empty date means the shop's today.
  const std::string day = input.date.empty() ? today : input.date;
  if (!util::valid_day_year(day)) {
    errors["date"] = domain::Json::array({texts::kBadDate});
  } else if (day > today) {
    errors["date"] = domain::Json::array({texts::kFutureDate});
  }
  if (!errors.empty()) {
    const std::string first = errors.begin()->front().get<std::string>();
    throw domain::unprocessable(errors, first);
  }
  // id and ecriture_id stay unset here; create and update fill them in later.
  return ExpenseRow{.boutique_id = boutique_id,
                    .type = input.type,
                    .montant = input.montant,
                    .mode_paiement = input.mode_paiement,
                    .beneficiaire = input.beneficiaire,
                    .reference_piece = input.reference_piece,
                    .description = input.description,
                    .date = day};
}

void check_shop(const ExpenseInput& input, std::int64_t boutique_id) {
  // A boutique_id in the body is optional, but when present it must be the request's shop;
  // otherwise the call is refused as forbidden before any transaction opens.
  if (input.boutique_id && *input.boutique_id != boutique_id) {
    throw domain::forbidden(texts::kOtherShop);
  }
}

// Books the expense as it stands and records which entry did it.
void book(db::Connection& c, ExpenseRow& e, std::int64_t user_id) {
  // An amount of zero posts nothing and clears ecriture_id; otherwise the new entry's id is kept
  // both in e and in the stored row.
  if (e.montant == 0) {
    e.ecriture_id.reset();
  } else {
    e.ecriture_id = ledger::post_entry(c, expense_entry(c, e, user_id, false)).id;
  }
  set_expense_entry(c, e.id, e.ecriture_id);
}

void unbook(db::Connection& c, const ExpenseRow& e, std::int64_t user_id) {
  // Only an expense that had an entry gets a reversal, and the reversal is a new entry: the
  // original stays in the ledger.
  if (e.ecriture_id && e.montant > 0) ledger::post_entry(c, expense_entry(c, e, user_id, true));
}

}  // namespace

bool is_expense_type(std::string_view type) {
  return std::any_of(kTypes.begin(), kTypes.end(),
                     [&](const TypeAccount& t) { return t.type == type; });
}

bool is_expense_mode(std::string_view mode) {
  return mode == "especes" || mode == "orange_money" || mode == "moov_money" || mode == "wave" ||
         mode == "cheque" || mode == "virement";
}

std::string_view charge_account(std::string_view type) {
  for (const TypeAccount& t : kTypes) {
    if (t.type == type) return t.compte;
  }
  // An unknown type falls back to "658", the same account as "autres".
  return "658";
}

std::string_view treasury_account(std::string_view mode) {
  if (mode == "wave") return "5521";
  if (mode == "orange_money") return "5522";
  if (mode == "moov_money") return "5523";
  if (mode == "cheque" || mode == "virement") return "521";
  // Cash, and any mode not listed above, uses "571".
  return "571";
}

ExpenseService::ExpenseService(db::Database& db, Clock clock)
    : db_(db), clock_(clock ? std::move(clock) : Clock(&util::unix_now)) {}

ExpensePage ExpenseService::list(std::int64_t boutique_id, std::int64_t page,
                                 std::int64_t per_page) {
  return db_.read([&](db::Connection& c) {
    // Pages start at 1. Example: page 3 with 15 per page skips 30 rows.
    return list_expenses(c, boutique_id, per_page, (page - 1) * per_page);
  });
}

ExpenseRow ExpenseService::one(std::int64_t boutique_id, std::int64_t id) {
  return db_.read([&](db::Connection& c) {
    auto found = find_expense(c, boutique_id, id);
    if (!found) throw domain::not_found(texts::kNotFound);
    return *found;
  });
}

ExpenseDashboard ExpenseService::dashboard(std::int64_t boutique_id, int year) {
  const auto rows = db_.read([&](db::Connection& c) {
    // Year N covers the days from N-01-01 up to, but not including, (N+1)-01-01.
    return expenses_between(c, boutique_id, fmt::format("{:04d}-01-01", year),
                            fmt::format("{:04d}-01-01", year + 1));
  });
  ExpenseDashboard d;
  // Indexed 1 to 12 by month, with slot 0 unused; seen lets a month whose amounts sum to zero
  // still be listed.
  std::array<std::int64_t, 13> months{};
  std::array<bool, 13> seen{};
  std::map<std::string, std::int64_t> types;
  for (const DatedAmount& r : rows) {
    // Characters 5 and 6 of YYYY-MM-DD are the month; a row with a month outside 1 to 12 is
    // skipped and counts in no total.
    const int month = std::stoi(r.date.substr(5, 2));
    if (month < 1 || month > 12) continue;
    d.total_year = util::checked_add(d.total_year, r.montant);
    months[month] = util::checked_add(months[month], r.montant);
    seen[month] = true;
    types[r.type] = util::checked_add(types[r.type], r.montant);
  }
  for (int m = 1; m <= 12; ++m) {
    if (seen[m]) d.monthly.push_back(MonthTotal{m, months[m]});
  }
  for (const auto& [type, total] : types) d.by_type.push_back(TypeTotal{type, total});
  // The map yields the types in alphabetical order, and the stable sort keeps that order among
  // equal totals.
  std::stable_sort(d.by_type.begin(), d.by_type.end(),
                   [](const TypeTotal& a, const TypeTotal& b) { return a.total > b.total; });
  return d;
}

SavedExpense ExpenseService::create(const domain::AuthContext& caller, std::int64_t boutique_id,
                                    const ExpenseInput& input) {
  check_shop(input, boutique_id);
  // Read once, outside the transaction, so that the shop's today and the till instant come from
  // the same moment.
  const std::int64_t at = clock_();
  return db_.write([&](db::Connection& c) -> SavedExpense {
    // The key check runs before validation, so a replay returns the stored row even if the body
    // now differs.
    if (input.cle) {
      if (auto done = find_expense_by_key(c, boutique_id, *input.cle)) {
        return SavedExpense{.expense = std::move(*done), .duplicate = true};
      }
    }
    const std::string today = util::local_day(at, cash::shop_zone(c, boutique_id));
    ExpenseRow e = checked_row(input, boutique_id, today);
    // A cash expense needs the till day of its own date to be open.
    if (in_cash(e)) cash::check_day_open(c, boutique_id, e.date);
    // The id must exist before booking, because the entry's label and source_id carry it.
    e.id = insert_expense(c, e, caller.user_id, input.cle);
    book(c, e, caller.user_id);
    till_movement(c, e, caller.user_id, today, at, false);
    return SavedExpense{.expense = e};
  });
}

ExpenseRow ExpenseService::update(const domain::AuthContext& caller, std::int64_t boutique_id,
                                  std::int64_t id, const ExpenseInput& input) {
  check_shop(input, boutique_id);
  const std::int64_t at = clock_();
  return db_.write([&](db::Connection& c) -> ExpenseRow {
    const auto old = find_expense(c, boutique_id, id);
    if (!old) throw domain::not_found(texts::kNotFound);
    const std::string today = util::local_day(at, cash::shop_zone(c, boutique_id));
    ExpenseRow e = checked_row(input, boutique_id, today);
    e.id = id;
    // The till days of the old date and of the new date are checked separately, each only when
    // that side is in cash, because both tills may change.
    if (in_cash(*old)) cash::check_day_open(c, boutique_id, old->date);
    if (in_cash(e)) cash::check_day_open(c, boutique_id, e.date);
    // The reversals use old, which still holds the previous amount, mode, date and ecriture_id;
    // the row is then rewritten and booked afresh, which replaces ecriture_id.
    unbook(c, *old, caller.user_id);
    till_movement(c, *old, caller.user_id, today, at, true);
    update_expense(c, e, util::utc_instant(at));
    book(c, e, caller.user_id);
    till_movement(c, e, caller.user_id, today, at, false);
    return e;
  });
}

void ExpenseService::remove(const domain::AuthContext& caller, std::int64_t boutique_id,
                            std::int64_t id) {
  const std::int64_t at = clock_();
  db_.write([&](db::Connection& c) {
    const auto old = find_expense(c, boutique_id, id);
    if (!old) throw domain::not_found(texts::kNotFound);
    if (in_cash(*old)) cash::check_day_open(c, boutique_id, old->date);
    const std::string today = util::local_day(at, cash::shop_zone(c, boutique_id));
    unbook(c, *old, caller.user_id);
    till_movement(c, *old, caller.user_id, today, at, true);
    // The row is deleted last; the reversal entry and the till movement remain, and they still
    // carry the deleted id as source_id.
    delete_expense(c, id);
  });
}

}  // namespace tobaro::expenses
