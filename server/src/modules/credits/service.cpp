/*
 * Serves the credit views and two writes: recording an installment on a credit sale and converting
 * a proforma into a firm sale. The views are the credit sales, the proformas, one sale's file and
 * history, and an aged balance of debtors. Reads run inside db_.read and writes inside db_.write,
 * each taking the clock reading once before the callback, so all dates in one call come from the
 * same instant. An installment lowers the balance through a guarded update, then inserts the
 * payment, posts a ledger entry, records cash for cash payments and appends to the sales journal.
 * A conversion claims the proforma, takes stock out line by line, inserts the invoice and posts
 * the sale.
 */
#include "modules/credits/service.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "domain/refusal.hpp"
#include "modules/cash/day_state.hpp"
#include "modules/cash/movements.hpp"
#include "modules/catalog/product_repository.hpp"
#include "modules/catalog/stock_movements.hpp"
#include "modules/fiscal_years/service.hpp"
#include "modules/ledger/posting.hpp"
#include "modules/sales/payment.hpp"
#include "modules/sales/repository.hpp"
#include "modules/sales/service.hpp"
#include "modules/sales_journal/journal.hpp"
#include "util/amount_text.hpp"
#include "util/checked.hpp"
#include "util/decimal.hpp"
#include "util/time.hpp"
#include "util/zone_time.hpp"

namespace tobaro::credits {
namespace {

using util::checked_add;
using util::checked_sub;

// Builds a 422 whose body maps the field to a one-element array holding the text, and uses that
// text as the message too: field "montant" gives {"montant": [text]}.
domain::Refusal field_refusal(std::string_view field, std::string_view text) {
  return domain::unprocessable(domain::Json{{std::string(field), domain::Json::array({text})}},
                               text);
}

// The shop's day of an instant stored as "YYYY-MM-DDTHH:MM:SS…Z"; its own first ten
// characters when it cannot be read.
std::string shop_day(std::string_view instant, std::string_view zone) {
  const auto seconds = util::unix_seconds_of(instant);
  // Falling back to the raw prefix still yields a day for grouping when the instant cannot be
  // parsed.
  if (!seconds) return std::string(instant.substr(0, 10));
  return util::local_day(*seconds, zone);
}

// Turns "YYYY-MM-DD…" into "DD/MM/YYYY" by slicing. A string shorter than ten characters comes
// back unchanged.
std::string day_month_year(std::string_view day) {
  if (day.size() < 10) return std::string(day);
  return fmt::format("{}/{}/{}", day.substr(8, 2), day.substr(5, 2), day.substr(0, 4));
}

// The two bank modes share one journal. The return after the switch covers a value outside the
// enumerators.
std::string_view journal_of(InstallmentMode mode) {
  switch (mode) {
    case InstallmentMode::especes:
      return "CA";
    case InstallmentMode::mobile_money:
      return "MM";
    case InstallmentMode::virement:
    case InstallmentMode::cheque:
      return "BQ";
  }
  return "CA";
}

// The key a debtor is grouped under: the customer record, else the phone, else the name.
std::string debtor_key(const OpenDebt& d) {
  // The prefixes keep the three kinds of key apart, so client id 5 and phone digits "5" never
  // merge. With no client, a phone written "(12) 34-56" gives "t:123456". Lower-casing works byte
  // by byte, so only ASCII letters in names fold.
  if (d.client_id) return "c:" + std::to_string(*d.client_id);
  std::string digits;
  for (const char ch : d.telephone) {
    if (ch >= '0' && ch <= '9') digits += ch;
  }
  if (!digits.empty()) return "t:" + digits;
  std::string name;
  for (const char ch : d.nom) {
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  return "n:" + name;
}

// Percent-encodes every byte outside the unreserved set: a space becomes "%20", and each byte of a
// multi-byte UTF-8 character gets its own %XX.
std::string url_encode(std::string_view text) {
  std::string out;
  for (const unsigned char ch : text) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
        ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += fmt::format("%{:02X}", ch);
    }
  }
  return out;
}

}  // namespace

// Used both for the early check and after a failed guarded update, so both refusals read alike.
std::string above_balance_text(std::int64_t solde) {
  return fmt::format("Le versement ne peut pas dépasser le solde restant ({})",
                     util::money(solde, "F"));
}

// Matches exactly, accents and case included, so "espèces" in lower case gives nullopt. These are
// the same texts to_string writes into mode_paiement.
std::optional<InstallmentMode> parse_installment_mode(std::string_view text) {
  if (text == "Espèces") return InstallmentMode::especes;
  if (text == "Mobile Money") return InstallmentMode::mobile_money;
  if (text == "Virement") return InstallmentMode::virement;
  if (text == "Chèque") return InstallmentMode::cheque;
  return std::nullopt;
}

std::string_view to_string(InstallmentMode mode) {
  switch (mode) {
    case InstallmentMode::especes:
      return "Espèces";
    case InstallmentMode::mobile_money:
      return "Mobile Money";
    case InstallmentMode::virement:
      return "Virement";
    case InstallmentMode::cheque:
      return "Chèque";
  }
  return "Espèces";
}

// The account debited for an installment; record_installment credits "411" for every mode. The
// return after the switch covers a value outside the enumerators.
std::string_view treasury_account(InstallmentMode mode) {
  switch (mode) {
    case InstallmentMode::especes:
      return "571";
    // The mode does not say which operator carried the money: the electronic-money account
    // itself, not one operator's sub-account.
    case InstallmentMode::mobile_money:
      return "552";
    case InstallmentMode::virement:
    case InstallmentMode::cheque:
      return "521";
  }
  return "571";
}

// Keeps only the digits; none gives nullopt, so the debtor gets no reminder. Exactly eight digits
// get the country code in front, "223" when the shop's code is empty: "12 34 56 78" becomes
// "22312345678". Other lengths are returned as they are.
std::optional<std::string> clean_tel(std::string_view telephone, std::string_view indicatif) {
  std::string digits;
  for (const char ch : telephone) {
    if (ch >= '0' && ch <= '9') digits += ch;
  }
  if (digits.empty()) return std::nullopt;
  if (digits.size() == 8) digits.insert(0, indicatif.empty() ? "223" : indicatif);
  return digits;
}

// Lists one line per open invoice with its reformatted dates, showing "-" for a missing due date.
// An empty shop name is replaced by a fixed default.
std::string reminder_message(const Debtor& debtor, std::string_view boutique) {
  const std::string shop = boutique.empty() ? "Notre Boutique" : std::string(boutique);
  std::string text = fmt::format(
      "Bonjour M/Mme {},\n\nSauf erreur de notre part, votre compte client présente un solde "
      "débiteur total en cours de *{}* auprès de *{}*.",
      debtor.nom, util::money(debtor.total_dette, "FCFA"), shop);
  if (!debtor.factures.empty()) {
    text += "\n\n*Détail des factures :*";
    for (const AgedInvoice& f : debtor.factures) {
      text += fmt::format("\n📋 Facture #FAC-{} du {} (Échéance : {}) : {}", f.id,
                          day_month_year(f.date_vente),
                          f.date_echeance ? day_month_year(*f.date_echeance) : "-",
                          util::money(f.montant_restant, "FCFA"));
    }
  }
  text += fmt::format(
      "\n\nMerci de bien vouloir passer régulariser ce montant à votre convenance.\n\n"
      "Cordialement,\n*{}*",
      shop);
  return text;
}

// The number goes in unencoded, so it must already be digits only, as clean_tel produces; only the
// message is percent-encoded.
std::string whatsapp_link(std::string_view tel, std::string_view message) {
  return fmt::format("https://wa.me/{}?text={}", tel, url_encode(message));
}

AgingBalance age_debts(const std::vector<OpenDebt>& debts, std::string_view today,
                       const ShopBlock& shop) {
  AgingBalance out;
  // nullopt when today cannot be read; then every age and overdue count stays 0 and all debts land
  // in the current bucket.
  const auto today_days = util::days_of_day(today);
  std::map<std::string, std::size_t> index;
  for (const OpenDebt& d : debts) {
    // The sale's day in the shop's zone, so a sale late in the universal day can fall on the next
    // local day.
    const std::string day = shop_day(d.date_vente, shop.time_zone);
    const auto sale_days = util::days_of_day(day);
    const std::int64_t age =
        today_days && sale_days ? std::max<std::int64_t>(0, *today_days - *sale_days) : 0;
    std::int64_t overdue = 0;
    if (d.date_echeance && today_days) {
      // Counts only when today is strictly after the due day; on the due day itself overdue stays
      // 0.
      if (const auto due = util::days_of_day(*d.date_echeance); due && *today_days > *due) {
        overdue = *today_days - *due;
      }
    }
    const std::string key = debtor_key(d);
    // index maps each key to the debtor's position. emplace inserts only on first sight, so later
    // debts of the same debtor add to that entry, and the first debt's name is kept.
    auto [it, fresh] = index.emplace(key, out.debtors.size());
    if (fresh) {
      Debtor debtor;
      debtor.nom = d.nom;
      debtor.telephone = d.telephone;
      out.debtors.push_back(std::move(debtor));
    }
    Debtor& debtor = out.debtors[it->second];
    if (debtor.telephone.empty()) debtor.telephone = d.telephone;
    debtor.total_dette = checked_add(debtor.total_dette, d.montant_restant);
    // Ages of 29 days count as current, 30 and 60 both go to 30–60, and 61 goes over 60. Each
    // amount enters one bucket and the grand total, so the bucket totals add up to
    // total_receivables. checked_add raises util::Overflow instead of wrapping.
    if (age < 30) {
      debtor.current = checked_add(debtor.current, d.montant_restant);
      out.total_current = checked_add(out.total_current, d.montant_restant);
    } else if (age <= 60) {
      debtor.days30_60 = checked_add(debtor.days30_60, d.montant_restant);
      out.total_30_60 = checked_add(out.total_30_60, d.montant_restant);
    } else {
      debtor.over60 = checked_add(debtor.over60, d.montant_restant);
      out.total_over_60 = checked_add(out.total_over_60, d.montant_restant);
    }
    out.total_receivables = checked_add(out.total_receivables, d.montant_restant);
    debtor.max_days = std::max(debtor.max_days, age);
    debtor.max_days_overdue = std::max(debtor.max_days_overdue, overdue);
    // The invoice keeps the local sale day, not the stored instant, which reminder_message then
    // reformats.
    debtor.factures.push_back(AgedInvoice{.id = d.vente_id,
                                          .date_vente = day,
                                          .date_echeance = d.date_echeance,
                                          .days = age,
                                          .montant_restant = d.montant_restant,
                                          .days_overdue = overdue});
  }
  // Runs after grouping, because the message needs the debtor's full total and invoice list.
  for (Debtor& debtor : out.debtors) {
    debtor.clean_tel = clean_tel(debtor.telephone, shop.indicatif_pays);
    if (debtor.clean_tel) {
      debtor.whatsapp_message = reminder_message(debtor, shop.nom);
      debtor.whatsapp_link = whatsapp_link(*debtor.clean_tel, *debtor.whatsapp_message);
    }
  }
  // Stable, so debtors with equal totals keep the order they were first seen in, which follows the
  // oldest open sale.
  std::stable_sort(out.debtors.begin(), out.debtors.end(),
                   [](const Debtor& a, const Debtor& b) { return a.total_dette > b.total_dette; });
  return out;
}

CashDayState cash_day_state(db::Connection& c, std::int64_t boutique_id, std::string_view day) {
  return cash::is_day_closed(c, boutique_id, day) ? CashDayState::closed : CashDayState::open;
}

// An empty clock falls back to util::unix_now.
CreditService::CreditService(db::Database& db, Clock clock)
    : db_(db), clock_(clock ? std::move(clock) : Clock(&util::unix_now)) {}

// Today is taken in the shop's zone. Overdue days are filled only for rows still owing, with a due
// date, when both days can be read: today day 100 and due 95 give 5, while today 95 leaves 0.
std::vector<SaleHead> CreditService::credit_sales(std::int64_t boutique_id) {
  const std::int64_t at = now();
  return db_.read([&](db::Connection& c) {
    const ShopBlock shop = shop_block(c, boutique_id).value_or(ShopBlock{});
    const auto today = util::days_of_day(util::local_day(at, shop.time_zone));
    auto rows = list_credit_sales(c, boutique_id);
    for (SaleHead& row : rows) {
      if (row.montant_restant <= 0 || !row.date_echeance || !today) continue;
      if (const auto due = util::days_of_day(*row.date_echeance); due && *today > *due) {
        row.days_overdue = *today - *due;
      }
    }
    return rows;
  });
}

std::vector<SaleHead> CreditService::proformas(std::int64_t boutique_id) {
  return db_.read([&](db::Connection& c) { return list_proformas(c, boutique_id); });
}

// find_sale both confirms the shop and supplies the header; lines and payments are then read by
// sale id alone. An unknown sale gives not found.
CreditFile CreditService::file(std::int64_t boutique_id, std::int64_t vente_id) {
  return db_.read([&](db::Connection& c) {
    auto vente = find_sale(c, boutique_id, vente_id);
    if (!vente) throw domain::not_found(texts::kSaleNotFound);
    CreditFile f;
    f.vente = std::move(*vente);
    f.lignes = sale_lines(c, vente_id);
    f.paiements = sale_payments(c, vente_id);
    f.boutique = shop_block(c, boutique_id).value_or(ShopBlock{});
    return f;
  });
}

std::vector<MovementRow> CreditService::movements(std::int64_t boutique_id, std::int64_t vente_id) {
  return db_.read([&](db::Connection& c) {
    // Checking first gives not found for an unknown sale rather than an empty history.
    if (!find_sale(c, boutique_id, vente_id)) throw domain::not_found(texts::kSaleNotFound);
    return sale_movements(c, boutique_id, vente_id);
  });
}

AgingBalance CreditService::aging(std::int64_t boutique_id) {
  const std::int64_t at = now();
  return db_.read([&](db::Connection& c) {
    const ShopBlock shop = shop_block(c, boutique_id).value_or(ShopBlock{});
    // The day passed in is computed from the clock reading taken before the read began, in the
    // shop's zone.
    return age_debts(open_debts(c, boutique_id), util::local_day(at, shop.time_zone), shop);
  });
}

RecordedInstallment CreditService::record_installment(const domain::AuthContext& caller,
                                                      std::int64_t boutique_id,
                                                      const InstallmentRequest& request) {
  // These checks need no database, so bad input is refused before a write transaction opens. A
  // given date must parse as a day.
  if (request.montant <= 0) throw field_refusal("montant", texts::kAmountNotPositive);
  if (!request.date_paiement.empty() && !util::days_of_day(request.date_paiement)) {
    throw field_refusal("date_paiement", texts::kBadDate);
  }
  const std::int64_t at = now();
  return db_.write([&](db::Connection& c) -> RecordedInstallment {
    // Inside the transaction: a retry racing its first send finds the payment once committed.
    if (request.cle_idempotence) {
      // A known key answers the stored payment even when this body names another sale or amount.
      // Balance and statut come from the sale as it is now, or 0 and "" when it is gone.
      if (auto done = find_payment_by_key(c, boutique_id, *request.cle_idempotence)) {
        const auto state = credit_state(c, boutique_id, done->vente_id);
        return RecordedInstallment{.paiement = std::move(*done),
                                   .montant_restant = state ? state->montant_restant : 0,
                                   .statut = state ? state->statut : "",
                                   .duplicate = true};
      }
    }
    // The order of checks decides which refusal wins: cancelled before not-credit, and settled
    // before the amount check.
    const auto state = credit_state(c, boutique_id, request.vente_id);
    if (!state) throw domain::not_found(texts::kSaleNotFound);
    if (state->statut == "annulee") throw domain::Refusal(422, std::string(texts::kCancelled));
    if (state->is_proforma || state->type_paiement != "credit") {
      throw domain::Refusal(422, std::string(texts::kNotCredit));
    }
    if (state->montant_restant <= 0) throw domain::Refusal(422, std::string(texts::kSettled));
    // With 5000 owed, an installment of 6000 is refused on montant and the text shows 5000.
    if (request.montant > state->montant_restant) {
      throw field_refusal("montant", above_balance_text(state->montant_restant));
    }
    const ShopBlock shop = shop_block(c, boutique_id).value_or(ShopBlock{});
    const std::string today = util::local_day(at, shop.time_zone);
    // An empty date means today in the shop's zone. Both are "YYYY-MM-DD", so comparing the
    // strings orders the days and a future date is refused.
    const std::string day = request.date_paiement.empty() ? today : request.date_paiement;
    if (day > today) throw field_refusal("date_paiement", texts::kFutureDate);
    // Only cash needs an open cash day, and the payment's own day is checked, so back-dating cash
    // into a closed day is refused.
    if (request.mode == InstallmentMode::especes &&
        cash_day_state(c, boutique_id, day) == CashDayState::closed) {
      throw domain::Refusal(422, cash::closed_day_text(day));
    }
    const std::string instant = util::utc_instant(at);
    // Repeats the balance check inside the update. nullopt means the sale changed since
    // credit_state read it, for instance another payment took the balance lower.
    const auto left = lower_balance(c, boutique_id, request.vente_id, request.montant, instant);
    if (!left) {
      // Read again after the failed claim: only a payment committed meanwhile moves it.
      const auto now_state = credit_state(c, boutique_id, request.vente_id);
      throw field_refusal("montant",
                          above_balance_text(now_state ? now_state->montant_restant : 0));
    }
    // Inserted only after the balance moved, so a payment row always matches a lowered balance.
    const std::int64_t paiement_id =
        insert_payment(c, NewPayment{.boutique_id = boutique_id,
                                     .vente_id = request.vente_id,
                                     .montant = request.montant,
                                     .date_paiement = day,
                                     .mode_paiement = std::string(to_string(request.mode)),
                                     .notes = request.notes,
                                     .user_id = caller.user_id,
                                     .cle_idempotence = request.cle_idempotence});
    // The same label goes on the ledger entry and the cash movement.
    const std::string libelle =
        fmt::format("Versement n° {} sur la vente à crédit n° {}", paiement_id, request.vente_id);
    // Debits the treasury account of the mode and credits "411" for the same amount, dated on the
    // payment day and tied back to the payment id.
    ledger::post_entry(
        c, ledger::Entry{.boutique_id = boutique_id,
                         .journal_code = std::string(journal_of(request.mode)),
                         .date_ecriture = day,
                         .libelle = libelle,
                         .lignes = {{.compte_id = ledger::account_id(
                                         c, boutique_id, treasury_account(request.mode)),
                                     .debit = request.montant},
                                    {.compte_id = ledger::account_id(c, boutique_id, "411"),
                                     .credit = request.montant}},
                         .source_type = "paiement_credit",
                         .source_id = paiement_id,
                         .user_id = caller.user_id});
    if (request.mode == InstallmentMode::especes) {
      cash::record_cash_movement(
          c, cash::CashMovement{.boutique_id = boutique_id,
                                // A payment entered for an earlier day counts on that day.
                                .instant = day == today ? instant : day + "T12:00:00.000Z",
                                .montant = request.montant,
                                .moyen = "especes",
                                .motif = cash::CashReason::versement,
                                .vente_id = request.vente_id,
                                .source_id = paiement_id,
                                .user_id = caller.user_id,
                                .libelle = libelle});
    }
    // Records the sale's net alongside the installment amount.
    sales_journal::append(c, sales_journal::NewEvent{.boutique_id = boutique_id,
                                                     .evenement = sales_journal::Event::versement,
                                                     .vente_id = request.vente_id,
                                                     .montant_vente = state->montant_total,
                                                     .montant = request.montant});
    // The row was inserted in this same transaction, so find_payment finds it. The statut mirrors
    // lower_balance's CASE: 0 left means 'payee'.
    return RecordedInstallment{.paiement = *find_payment(c, paiement_id),
                               .montant_restant = *left,
                               .statut = *left == 0 ? "payee" : "credit"};
  });
}

std::int64_t CreditService::convert_proforma(const domain::AuthContext& caller,
                                             std::int64_t boutique_id, std::int64_t vente_id,
                                             const ConversionRequest& request) {
  // Validates and normalizes the request before any transaction opens.
  auto type = sales::parse_payment_type(request.type_paiement);
  if (!type) throw field_refusal("type_paiement", "Le type de paiement n'est pas valide.");
  std::optional<sales::PaymentMethod> moyen;
  if (!request.moyen_paiement.empty()) {
    moyen = sales::parse_payment_method(request.moyen_paiement);
    if (!moyen) throw field_refusal("moyen_paiement", "Le moyen de paiement n'est pas valide.");
  }
  // A credit method forces the credit type, and the credit type forces the credit method.
  // Otherwise an empty method defaults to especes.
  if (moyen == sales::PaymentMethod::credit) type = sales::PaymentType::credit;
  const bool on_credit = *type == sales::PaymentType::credit;
  if (on_credit) moyen = sales::PaymentMethod::credit;
  if (!moyen) moyen = sales::PaymentMethod::especes;
  if (request.montant_avance < 0) {
    throw field_refusal("montant_avance", "L'avance ne peut pas être négative.");
  }
  if (request.montant_recu && *request.montant_recu < 0) {
    throw field_refusal("montant_recu", "Le montant reçu ne peut pas être négatif.");
  }
  const std::int64_t at = now();
  try {
    return db_.write([&](db::Connection& c) -> std::int64_t {
      const auto sale = find_sale(c, boutique_id, vente_id);
      if (!sale) throw domain::not_found(texts::kProformaNotFound);
      // A sale that was a proforma once gets 409; any other non-proforma sale is reported as not
      // found.
      if (sale->statut != "proforma") {
        if (was_proforma(c, boutique_id, vente_id)) {
          throw domain::conflict(texts::kAlreadyConverted);
        }
        throw domain::not_found(texts::kProformaNotFound);
      }
      const std::int64_t total = sale->montant_total;
      Conversion v{.boutique_id = boutique_id,
                   .vente_id = vente_id,
                   .date_vente = util::utc_instant(at),
                   .type_paiement = std::string(sales::to_string(*type)),
                   .moyen_paiement = std::string(sales::to_string(*moyen))};
      // On credit with total 10000 and advance 4000: received 4000, remaining 6000, statut
      // 'credit'. An advance of 10000 leaves 0 and 'payee'. An advance above the total is refused.
      if (on_credit) {
        if (request.montant_avance > total) {
          throw field_refusal("montant_avance", texts::kAdvanceAboveTotal);
        }
        v.montant_avance = request.montant_avance;
        v.montant_recu = request.montant_avance;
        v.montant_restant = total - request.montant_avance;
        v.statut = v.montant_restant > 0 ? "credit" : "payee";
      } else {
        if (request.montant_recu && *request.montant_recu < total) {
          throw field_refusal("montant_recu", texts::kReceivedBelowTotal);
        }
        v.montant_recu = request.montant_recu.value_or(total);
        v.monnaie_rendue = v.montant_recu - total;
        v.statut = "payee";
      }
      // The day of the sale is the conversion's (universal day, as the till's own sales).
      const std::string day = v.date_vente.substr(0, 10);
      // The year is the first four characters of the conversion day, and its fiscal year must be
      // open before anything is written.
      fiscal_years::check_open(c, boutique_id, std::stoi(day.substr(0, 4)));
      // A due date thirty days after the conversion day is set only while something remains owed.
      if (on_credit && v.montant_restant > 0) v.date_echeance = util::add_days(day, 30);
      // The customer is resolved from the proforma's typed name, phone and address before the
      // claim, so the claim writes client_id in the same update.
      v.client_id =
          sales::link_firm_sale_customer(c, boutique_id, sale->client_nom, sale->client_telephone,
                                         sale->client_adresse, on_credit);
      // Fails when another conversion claimed the sale after find_sale read it, giving 409.
      if (!claim_proforma(c, v)) throw domain::conflict(texts::kAlreadyConverted);

      // Discount and net come from the header; base and surplus add up over the lines below.
      sales::FirmSaleAmounts amounts{.remise = sale->remise, .net = total};
      for (const SaleLineRow& line : sale_lines(c, vente_id)) {
        // Every line's product must still be live in this shop; one removed product refuses the
        // whole conversion, named by the line's stored name.
        const auto product =
            catalog::find_product(c, boutique_id, line.produit_id, catalog::ProductState::live);
        if (!product) {
          throw domain::Refusal(422,
                                fmt::format("Le produit « {} » n'est plus disponible.", line.nom));
        }
        amounts.base =
            checked_add(amounts.base, util::checked_times(line.prix_base, line.quantite));
        amounts.surplus = checked_add(amounts.surplus, line.surplus);
        // Tagged with source "vente" and the sale id, which sale_movements reads back for the
        // history.
        const catalog::StockAfter after = catalog::apply_stock_change(
            c, catalog::StockChange{.boutique_id = boutique_id,
                                    .produit_id = line.produit_id,
                                    .type = catalog::MovementType::vente,
                                    .quantite = line.quantite,
                                    .description = fmt::format("Vente #{}", vente_id),
                                    .user_id = caller.user_id,
                                    .source_type = "vente",
                                    .source_id = vente_id,
                                    .prix_vente = line.prix_unitaire});
        // Stock 2000 thousandths and a line of 3000 leave -1000. The message shows 2000, after
        // plus the line, which was the stock before this line.
        if (after.quantite < 0) {
          throw domain::Refusal(
              422, fmt::format("Stock insuffisant pour « {} » (disponible : {}).", product->nom,
                               util::format_thousandths(after.quantite + line.quantite)));
        }
      }
      // The invoice is dated on the conversion day.
      sales::insert_invoice(c, boutique_id, vente_id, day);
      // No ledger entry is posted when base plus surplus is zero or less.
      if (checked_add(amounts.base, amounts.surplus) > 0) {
        ledger::post_entry(c, sales::firm_sale_entry(c, boutique_id, vente_id, caller.user_id, day,
                                                     amounts, *moyen, v.montant_avance));
      }
      // Both amounts carry the net, as the whole sale is concluded at once.
      sales_journal::append(c,
                            sales_journal::NewEvent{.boutique_id = boutique_id,
                                                    .evenement = sales_journal::Event::conversion,
                                                    .vente_id = vente_id,
                                                    .montant_vente = total,
                                                    .montant = total});
      return vente_id;
    });
  } catch (const util::Overflow&) {
    // util::Overflow from any checked helper inside the conversion becomes this 422.
    throw domain::Refusal(422, "Les montants de cette vente dépassent la limite autorisée.");
  }
}

}  // namespace tobaro::credits
