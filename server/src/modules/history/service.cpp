/*
 * Serves the history list and one sale's detail, and carries out corrections and cancellations of
 * a shop's sales. Each change runs in one write transaction in a fixed order: claim the sale row,
 * re-read and check it, work out the new figures, write the audit record, update lines and sale,
 * move stock and cash, post one balancing ledger entry, and append a sales-journal event. The
 * audit record comes early because its id is the source of everything written after it. Money
 * arithmetic goes through checked helpers, and any util::Overflow escaping the transaction becomes
 * a 422 refusal.
 */
#include "modules/history/service.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "domain/refusal.hpp"
#include "modules/cash/day_state.hpp"
#include "modules/cash/movements.hpp"
#include "modules/catalog/stock_movements.hpp"
#include "modules/fiscal_years/service.hpp"
#include "modules/history/repository.hpp"
#include "modules/ledger/posting.hpp"
#include "modules/sales/payment.hpp"
#include "modules/sales_journal/journal.hpp"
#include "util/checked.hpp"
#include "util/decimal.hpp"
#include "util/time.hpp"
#include "util/zone_time.hpp"

namespace tobaro::history {
namespace {

using util::checked_add;
using util::checked_sub;
using util::checked_times;

// Refuses a cash refund or complement when the shop's cash day of today is already closed.
void check_till_open(db::Connection& c, std::int64_t boutique_id) {
  // The day is today's local date in the shop's time zone, not the UTC date.
  cash::check_day_open(c, boutique_id,
                       util::local_day(util::unix_now(), cash::shop_zone(c, boutique_id)));
}

// Builds an ISO-8601 UTC instant with milliseconds; its first ten characters serve as the ledger
// entry's date, which is therefore the UTC day.
std::string now_instant() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
  // Whole seconds for gmtime_r; the remaining milliseconds are formatted separately as the
  // three-digit fraction.
  const std::time_t seconds = static_cast<std::time_t>(ms.count() / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                     ms.count() % 1000);
}

// An entry built by signed changes per account: a positive change goes on the account's
// natural side is not assumed here; callers say debit or credit.
struct EntryBuilder {
  db::Connection& c;
  std::int64_t boutique_id;
  ledger::Entry entry;

  // The sign chooses the side: debit("571", -500) becomes a credit of 500. Zero adds no line, so
  // unchanged accounts vanish from the entry.
  void debit(std::string_view compte, std::int64_t amount) {
    if (amount > 0) debit_id(ledger::account_id(c, boutique_id, compte), amount);
    if (amount < 0) credit_id(ledger::account_id(c, boutique_id, compte), -amount);
  }
  // A credit is a debit of the negated amount, so the same sign rule applies.
  void credit(std::string_view compte, std::int64_t amount) { debit(compte, -amount); }
  // The id forms take the amount as given; callers pass positive values only.
  void debit_id(std::int64_t compte_id, std::int64_t amount) {
    entry.lignes.push_back({.compte_id = compte_id, .debit = amount});
  }
  void credit_id(std::int64_t compte_id, std::int64_t amount) {
    entry.lignes.push_back({.compte_id = compte_id, .credit = amount});
  }
};

domain::Refusal amount_out_of_range() {
  return domain::Refusal(422, std::string(texts::kAmountOutOfRange));
}

// Only the exact status text "credit" counts as a credit sale.
bool on_credit(const SaleState& sale) { return sale.type_paiement == "credit"; }

// How a cash sale was paid; the refund of a cancellation goes back the same way.
sales::PaymentMethod cash_method(const SaleState& sale) {
  // Credit sales, sales without a recorded method and unrecognised method texts all fall back to
  // cash.
  if (on_credit(sale) || !sale.moyen_paiement) return sales::PaymentMethod::especes;
  return sales::parse_payment_method(*sale.moyen_paiement).value_or(sales::PaymentMethod::especes);
}

// Checked in order: missing gives not found, cancelled a conflict, and a proforma by flag or by
// status a conflict.
void refuse_unusable(const std::optional<SaleState>& sale) {
  if (!sale) throw domain::not_found(texts::kUnknownSale);
  if (sale->statut == "annulee") throw domain::conflict(texts::kReturnOnCancelled);
  if (sale->is_proforma || sale->statut == "proforma") {
    throw domain::conflict(texts::kReturnOnProforma);
  }
}

// A correction matched to the sale's lines, checked and priced.
struct PlannedLine {
  // The stored line as it was; `after` is the requested line, with its discount cleared when
  // brought to zero.
  LineState before;
  ReturnLineInput after;
  std::int64_t surplus = 0;
  std::int64_t montant = 0;
};

// `gross` sums price times kept quantity over all lines, `net` is gross minus the total discount,
// and `surplus` is capped at gross.
struct Plan {
  std::vector<PlannedLine> lines;
  std::int64_t gross = 0;
  std::int64_t surplus = 0;
  std::int64_t remise = 0;
  std::int64_t net = 0;
};

// Each stored line takes the first unused input entry with the same product, so two stored lines
// of one product pair with their input entries in order. A stored line with no entry is refused at
// once; other problems are collected and refused together.
Plan plan_return(const std::vector<LineState>& lines, const ReturnInput& input) {
  domain::Json errors = domain::Json::object();
  Plan plan;
  std::vector<bool> used(input.lignes.size(), false);
  std::int64_t line_discounts = 0;
  for (const LineState& line : lines) {
    std::optional<std::size_t> match;
    for (std::size_t i = 0; i < input.lignes.size(); ++i) {
      if (!used[i] && input.lignes[i].produit_id == line.produit_id) {
        match = i;
        break;
      }
    }
    if (!match) {
      throw domain::unprocessable(domain::Json{
          {"produits", domain::Json::array({fmt::format(
                           "La ligne « {} » de la vente manque dans le retour.", line.nom)})}});
    }
    used[*match] = true;
    ReturnLineInput after = input.lignes[*match];
    // Quantities may only stay or fall, while the price may change within the read limits.
    if (after.quantite > line.quantite) {
      throw domain::Refusal(
          422,
          fmt::format("Quantité retournée supérieure à la quantité vendue pour « {} »", line.nom));
    }
    // A discount on nothing is nothing: a line brought to zero keeps none.
    if (after.quantite == 0) after.remise = 0;
    // Checked multiplication throws util::Overflow, which the public methods turn into a 422.
    const std::int64_t montant_brut = checked_times(after.prix_unitaire, after.quantite);
    // The error key uses the input entry's index, matching the keys the body reader produces.
    if (after.remise > montant_brut) {
      errors[fmt::format("produits.{}.remise", *match)] = domain::Json::array(
          {fmt::format("La remise sur « {} » dépasse le montant de la ligne.", line.nom)});
    }
    PlannedLine planned{.before = line, .after = after};
    // The surplus follows the kept quantity at the stored per-unit surplus, whatever the new
    // price.
    planned.surplus = checked_times(line.surplus_unitaire, after.quantite);
    planned.montant = checked_sub(montant_brut, after.remise);
    plan.gross = checked_add(plan.gross, montant_brut);
    plan.surplus = checked_add(plan.surplus, planned.surplus);
    line_discounts = checked_add(line_discounts, after.remise);
    plan.lines.push_back(planned);
  }
  for (std::size_t i = 0; i < used.size(); ++i) {
    if (!used[i]) {
      errors[fmt::format("produits.{}.produit", i)] =
          domain::Json::array({"Ce produit ne figure pas dans la vente."});
    }
  }
  // The total discount must cover the line discounts and stay within gross: with line discounts of
  // 300 and a gross of 10000, any total from 300 to 10000 passes.
  if (input.remise < line_discounts || input.remise > plan.gross) {
    errors["remise"] = domain::Json::array({"La remise totale n'est pas valide."});
  }
  if (!errors.empty()) throw domain::unprocessable(errors);
  // Computed in 128 bits so that gross scaled to thousandths cannot overflow. A client total
  // within one whole unit of gross either way passes, which absorbs rounding on the screen.
  const util::Int128 gap = static_cast<util::Int128>(input.montant_total_milliemes) -
                           static_cast<util::Int128>(plan.gross) * util::kThousandth;
  if (gap > util::kThousandth || gap < -util::kThousandth) {
    throw domain::Refusal(422, std::string(texts::kTotalMismatch));
  }
  plan.remise = input.remise;
  plan.net = checked_sub(plan.gross, plan.remise);
  // The surplus is part of the price: a price cut below it leaves no base, never a negative one.
  if (plan.surplus > plan.gross) plan.surplus = plan.gross;
  return plan;
}

}  // namespace

// Reads the whole list in one read and shares it as immutable.
std::shared_ptr<const std::deque<HistorySale>> HistoryService::list(std::int64_t boutique_id) {
  return std::make_shared<const std::deque<HistorySale>>(
      db_.read([&](db::Connection& c) { return list_history(c, boutique_id); }));
}

// Sale and journal are read in the same read; a sale of another shop gives not found.
std::string HistoryService::one(std::int64_t boutique_id, std::int64_t vente_id) {
  return db_.read([&](db::Connection& c) {
    const auto sales = list_history(c, boutique_id, vente_id);
    if (sales.empty()) throw domain::not_found(texts::kUnknownSale);
    const auto journal = sales_journal::events_of_sale(c, vente_id);
    return history_to_json(sales, &journal);
  });
}

void HistoryService::apply_return(const domain::AuthContext& caller, std::int64_t boutique_id,
                                  const ReturnInput& input) {
  try {
    db_.write([&](db::Connection& c) {
      // A resent key finds the earlier correction and returns quietly, so the route answers
      // success again without applying anything twice.
      if (input.cle && find_return_by_key(c, boutique_id, *input.cle)) return;
      // The claim comes before reading, so a concurrent correction of the same sale waits and then
      // reads the committed figures.
      if (!claim_sale(c, boutique_id, input.vente_id)) {
        throw domain::not_found(texts::kUnknownSale);
      }
      const auto found = find_sale(c, boutique_id, input.vente_id);
      refuse_unusable(found);
      const SaleState& sale = *found;
      const Plan plan = plan_return(sale_lines(c, sale.id), input);
      const std::string instant = now_instant();
      // Positive when the new net is lower, meaning the customer owes less.
      const std::int64_t difference = checked_sub(sale.montant_total, plan.net);

      // Who owes what now: a cash sale settles the difference at the till; a credit sale
      // moves its remainder, and what it would owe below zero is paid back in cash.
      std::int64_t restant = sale.montant_restant;
      std::int64_t caisse = 0;  // signed, > 0 into the till
      // Credit sale with 3000 remaining and a difference of 5000: the remainder would be -2000, so
      // 2000 is paid out (caisse -2000) and the remainder becomes 0. A cash sale refunds a lower
      // net and collects a higher one.
      if (on_credit(sale)) {
        restant = checked_sub(sale.montant_restant, difference);
        if (restant < 0) {
          caisse = restant;
          restant = 0;
        }
      } else {
        caisse = -difference;
      }
      // A credit sale's status follows its new remainder; a cash sale keeps its own.
      const std::string statut = on_credit(sale) ? (restant > 0 ? "credit" : "payee") : sale.statut;
      // Money handed back or taken at the till today needs today's cash day open.
      if (caisse != 0) check_till_open(c, boutique_id);

      // Corrections settle cash in `especes` whatever the sale's method.
      const std::int64_t retour_id = insert_return(
          c, ReturnRow{.boutique_id = boutique_id,
                       .vente_id = sale.id,
                       .nature = "retour",
                       .date_retour = instant,
                       .date_client = input.date.empty() ? std::nullopt
                                                         : std::optional<std::string>(input.date),
                       .user_id = caller.user_id,
                       .ancien_net = sale.montant_total,
                       .nouveau_net = plan.net,
                       .ancienne_remise = sale.remise,
                       .nouvelle_remise = plan.remise,
                       .ancien_restant = sale.montant_restant,
                       .nouveau_restant = restant,
                       .difference = difference,
                       .montant_caisse = caisse,
                       .moyen = caisse != 0 ? std::optional<std::string>("especes") : std::nullopt,
                       .cle = input.cle});
      for (const PlannedLine& line : plan.lines) {
        const LineState& before = line.before;
        const ReturnLineInput& after = line.after;
        // Every planned line is logged and rewritten, even when unchanged.
        insert_return_line(c, ReturnLineRow{.retour_id = retour_id,
                                            .detail_vente_id = before.id,
                                            .produit_id = before.produit_id,
                                            .ancienne_quantite = before.quantite,
                                            .nouvelle_quantite = after.quantite,
                                            .ancien_prix = before.prix_unitaire,
                                            .nouveau_prix = after.prix_unitaire,
                                            .ancienne_remise = before.remise,
                                            .nouvelle_remise = after.remise});
        update_line(c, LineUpdate{.id = before.id,
                                  .quantite = after.quantite,
                                  .prix_unitaire = after.prix_unitaire,
                                  .remise = after.remise,
                                  .surplus = line.surplus,
                                  .montant_total = line.montant});
        // Only the quantity taken back returns to stock, at the new price.
        if (after.quantite < before.quantite) {
          catalog::apply_stock_change(
              c, catalog::StockChange{.boutique_id = boutique_id,
                                      .produit_id = before.produit_id,
                                      .type = catalog::MovementType::retour,
                                      .quantite = before.quantite - after.quantite,
                                      .description = fmt::format("Retour sur vente #{}", sale.id),
                                      .user_id = caller.user_id,
                                      .source_type = "retour",
                                      .source_id = retour_id,
                                      .prix_vente = after.prix_unitaire});
        }
      }
      update_sale(c, SaleUpdate{.vente_id = sale.id,
                                .montant_total = plan.net,
                                .remise = plan.remise,
                                .surplus = plan.surplus,
                                .montant_restant = restant,
                                .statut = statut});
      // Signed as `caisse`: negative pays out, positive takes in.
      if (caisse != 0) {
        cash::record_cash_movement(
            c, cash::CashMovement{.boutique_id = boutique_id,
                                  .instant = instant,
                                  .montant = caisse,
                                  .moyen = "especes",
                                  .motif = cash::CashReason::retour,
                                  .vente_id = sale.id,
                                  .source_id = retour_id,
                                  .user_id = caller.user_id,
                                  .libelle = fmt::format("Retour sur vente #{}", sale.id)});
      }

      // The regularisation: each income account moves by its change, the till or the
      // customer's account by the money. Base = net + discount − surplus, before and after.
      const std::int64_t old_gross = checked_add(sale.montant_total, sale.remise);
      // The surplus is capped at the old gross as the plan caps the new one: net 9000, discount
      // 1000 and surplus 500 give gross 10000, base 9500 and surplus 500.
      const std::int64_t old_base = checked_sub(old_gross, std::min(sale.surplus, old_gross));
      const std::int64_t old_surplus = old_gross - old_base;
      const std::int64_t new_base = checked_sub(plan.gross, plan.surplus);
      EntryBuilder b{c, boutique_id,
                     ledger::Entry{.boutique_id = boutique_id,
                                   .journal_code = "VT",
                                   .date_ecriture = instant.substr(0, 10),
                                   .libelle = fmt::format("Retour sur vente n° {}", sale.id),
                                   .source_type = "retour",
                                   .source_id = retour_id,
                                   .user_id = caller.user_id}};
      // Each income account moves by its change, and a fall becomes a debit through the sign rule.
      // The income changes sum to the change in net, which the 411 and 571 lines mirror, so the
      // entry balances: a cash sale whose net drops by 1500 debits income 1500 in total and
      // credits 571 with 1500.
      b.credit("701", checked_sub(new_base, old_base));
      b.credit("7018", checked_sub(plan.surplus, old_surplus));
      b.debit("7019", checked_sub(plan.remise, sale.remise));
      // On credit, 571 moves only when the remainder would have gone below zero.
      if (on_credit(sale)) {
        b.debit("411", checked_sub(restant, sale.montant_restant));
        b.debit("571", caisse);
      } else {
        b.debit("571", caisse);
      }
      // When nothing changed, no entry is posted and the audit row keeps no entry id. The current
      // year is ensured first so the posting has a year to land in.
      if (!b.entry.lignes.empty()) {
        fiscal_years::ensure_current_year(c, boutique_id);
        const ledger::PostedEntry posted = ledger::post_entry(c, b.entry);
        link_return_entry(c, retour_id, posted.id);
      }
      // The event carries the new net and the signed change seen from the customer.
      sales_journal::append(c, sales_journal::NewEvent{.boutique_id = boutique_id,
                                                       .evenement = sales_journal::Event::retour,
                                                       .vente_id = sale.id,
                                                       .montant_vente = plan.net,
                                                       .montant = -difference});
    });
  } catch (const util::Overflow&) {
    // Reached when any checked operation inside the transaction overflows.
    throw amount_out_of_range();
  }
}

void HistoryService::cancel(const domain::AuthContext& caller, std::int64_t boutique_id,
                            std::int64_t vente_id) {
  try {
    db_.write([&](db::Connection& c) {
      // Claimed first for the same reason as in a correction.
      if (!claim_sale(c, boutique_id, vente_id)) throw domain::not_found(texts::kUnknownSale);
      const auto found = find_sale(c, boutique_id, vente_id);
      if (!found) throw domain::not_found(texts::kUnknownSale);
      const SaleState& sale = *found;
      // A second cancellation is refused as a conflict, not ignored.
      if (sale.statut == "annulee") throw domain::conflict(texts::kAlreadyCancelled);
      const std::string instant = now_instant();
      const bool proforma = sale.is_proforma || sale.statut == "proforma";
      // What the customer paid so far: a cash sale's net, a credit sale's advance and
      // installments. It goes back the way a cash sale came in; a credit sale's in cash.
      const std::int64_t collected =
          proforma ? 0 : checked_sub(sale.montant_total, sale.montant_restant);
      const sales::PaymentMethod moyen = cash_method(sale);
      // Only refunds in cash need today's cash day open.
      if (collected != 0 && moyen == sales::PaymentMethod::especes) check_till_open(c, boutique_id);
      // The discount is recorded unchanged and the till amount as negative, money leaving.
      const std::int64_t retour_id = insert_return(
          c, ReturnRow{.boutique_id = boutique_id,
                       .vente_id = sale.id,
                       .nature = "annulation",
                       .date_retour = instant,
                       .user_id = caller.user_id,
                       .ancien_net = sale.montant_total,
                       .nouveau_net = 0,
                       .ancienne_remise = sale.remise,
                       .nouvelle_remise = sale.remise,
                       .ancien_restant = sale.montant_restant,
                       .nouveau_restant = 0,
                       .difference = proforma ? 0 : sale.montant_total,
                       .montant_caisse = -collected,
                       .moyen = collected != 0 ? std::optional<std::string>(sales::to_string(moyen))
                                               : std::nullopt});
      // The amounts stay as sold for history; only the remainder is cleared and the status set. A
      // proforma is marked cancelled too before leaving.
      update_sale(c, SaleUpdate{.vente_id = sale.id,
                                .montant_total = sale.montant_total,
                                .remise = sale.remise,
                                .surplus = sale.surplus,
                                .montant_restant = 0,
                                .statut = "annulee"});
      // A proforma moved no goods and no money.
      if (proforma) return;

      // Every line's remaining quantity goes back to stock; lines already brought to zero are
      // skipped.
      for (const LineState& line : sale_lines(c, sale.id)) {
        if (line.quantite == 0) continue;
        catalog::apply_stock_change(
            c,
            catalog::StockChange{.boutique_id = boutique_id,
                                 .produit_id = line.produit_id,
                                 .type = catalog::MovementType::retour,
                                 .quantite = line.quantite,
                                 .description = fmt::format("Annulation de la vente #{}", sale.id),
                                 .user_id = caller.user_id,
                                 .source_type = "annulation",
                                 .source_id = retour_id,
                                 .prix_vente = line.prix_unitaire});
      }
      // Paid back through the sale's own method.
      if (collected != 0) {
        cash::record_cash_movement(
            c, cash::CashMovement{.boutique_id = boutique_id,
                                  .instant = instant,
                                  .montant = -collected,
                                  .moyen = std::string(sales::to_string(moyen)),
                                  .motif = cash::CashReason::annulation,
                                  .vente_id = sale.id,
                                  .source_id = retour_id,
                                  .user_id = caller.user_id,
                                  .libelle = fmt::format("Annulation de la vente #{}", sale.id)});
      }
      // One contra-entry: the income the sale and its corrections booked, taken back; the
      // customer's remainder cleared; the money collected paid out.
      EntryBuilder b{c, boutique_id,
                     ledger::Entry{.boutique_id = boutique_id,
                                   .journal_code = "VT",
                                   .date_ecriture = instant.substr(0, 10),
                                   .libelle = fmt::format("Annulation de la vente n° {}", sale.id),
                                   .source_type = "annulation",
                                   .source_id = sale.id,
                                   .user_id = caller.user_id}};
      // Each income account's net balance is reversed: 701 credited 10000 and debited 2000 gets a
      // debit of 8000.
      for (const AccountBalance& income : income_postings(c, boutique_id, sale.id)) {
        const std::int64_t balance = checked_sub(income.credit, income.debit);
        if (balance > 0) b.debit_id(income.compte_id, balance);
        if (balance < 0) b.credit_id(income.compte_id, -balance);
      }
      // The customer's remainder is cleared and what was collected leaves the method's treasury
      // account; zero amounts add no line.
      b.credit("411", sale.montant_restant);
      b.credit(sales::treasury_account(moyen), collected);
      // The entry's source is the sale here, while the audit row still links to it through its own
      // id.
      if (!b.entry.lignes.empty()) {
        fiscal_years::ensure_current_year(c, boutique_id);
        const ledger::PostedEntry posted = ledger::post_entry(c, b.entry);
        link_return_entry(c, retour_id, posted.id);
      }
      // The sale's amount becomes 0 and the change is minus its whole net.
      sales_journal::append(c,
                            sales_journal::NewEvent{.boutique_id = boutique_id,
                                                    .evenement = sales_journal::Event::annulation,
                                                    .vente_id = sale.id,
                                                    .montant_vente = 0,
                                                    .montant = -sale.montant_total});
    });
  } catch (const util::Overflow&) {
    // Overflow in the cancellation's arithmetic is refused the same way as in a correction.
    throw amount_out_of_range();
  }
}

}  // namespace tobaro::history
