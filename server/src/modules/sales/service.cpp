#include "modules/sales/service.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>

#include "domain/refusal.hpp"
#include "modules/cash/day_state.hpp"
#include "modules/catalog/product_repository.hpp"
#include "modules/catalog/stock_movements.hpp"
#include "modules/fiscal_years/service.hpp"
#include "modules/ledger/posting.hpp"
#include "modules/sales/payment.hpp"
#include "modules/sales/repository.hpp"
#include "modules/sales_journal/journal.hpp"
#include "util/amount_text.hpp"
#include "util/checked.hpp"
#include "util/decimal.hpp"
#include "util/time.hpp"
#include "util/zone_time.hpp"

namespace tobaro::sales {
namespace {

using util::checked_add;
using util::checked_sub;
using util::Int128;
using util::kThousandth;

// The largest sale we record: what one line of its ledger entry may carry, so that a sale we
// accept is never refused later by its own posting, and sums of sales stay far from 2^63.
constexpr std::int64_t kMaxSaleAmount = ledger::kMaxLineAmount;

// Names that stand for "no particular customer" and never become one.
bool is_placeholder_name(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return name.empty() || name == "anonyme" || name == "client vetement" || name == "session pompe";
}

// The phone as the customer key: its digits, with the country code before a local number.
std::string phone_key(std::string_view telephone) {
  std::string digits;
  for (const char ch : telephone) {
    if (ch >= '0' && ch <= '9') digits += ch;
  }
  if (digits.size() == 8) digits.insert(0, "223");
  return digits;
}

// Whether sales dated in `annee` may still be posted there. The current year opens on first
// use, as for any operation.
bool year_open(db::Connection& c, std::int64_t boutique_id, int annee) {
  if (const auto year = fiscal_years::find_by_year(c, boutique_id, annee)) return year->is_active;
  if (annee != util::current_year_utc()) return false;
  fiscal_years::ensure_current_year(c, boutique_id);
  return true;
}

// The sale day from "YYYY-MM-DD[ HH:MM:SS]".
std::string sale_day(const std::string& date, Channel channel, const std::string& today) {
  if (date.empty()) return today;
  const std::string day = date.substr(0, 10);
  if (!util::valid_day_year(day) || (date.size() > 10 && date[10] != ' ' && date[10] != 'T')) {
    throw domain::unprocessable(
        domain::Json{{"date", domain::Json::array({"La date de vente n'est pas valide."})}});
  }
  if (day > today) {
    if (channel == Channel::online) {
      throw domain::Refusal(422, "La date de vente ne peut pas être dans le futur.");
    }
    return today;  // a device clock ahead of ours: the sale cannot be later than now
  }
  return day;
}

struct Amounts {
  std::int64_t brut = 0;     // Σ (prix + surplus_unitaire) × quantite
  std::int64_t base = 0;     // Σ prix × quantite
  std::int64_t surplus = 0;  // Σ surplus_unitaire × quantite
  std::int64_t remises_lignes = 0;
  std::int64_t net = 0;
};

std::int64_t times(std::int64_t price, std::int64_t thousandths) {
  return util::checked_times(price, thousandths);
}

// One answer for every amount that does not fit, online and in the offline report alike.
domain::Refusal amount_out_of_range() {
  return domain::unprocessable(
      domain::Json{{"montant_total", domain::Json::array({fmt::format(
                                         "Le montant d'une vente ne peut pas dépasser {}.",
                                         util::money(kMaxSaleAmount, "FCFA"))})}},
      texts::kAmountOutOfRange);
}

// The posting of a firm sale: money in on the method's account (or 411 for what is owed),
// discounts on 7019, goods on 701 and surpluses on 7018. A sale synchronised after its year
// was closed is posted today: the closed books stay as they were.
ledger::Entry sale_entry(db::Connection& c, std::int64_t boutique_id, std::int64_t vente_id,
                         std::int64_t user_id, const std::string& day, bool late_sync,
                         const Amounts& a, PaymentMethod moyen, std::int64_t avance,
                         std::int64_t remise) {
  ledger::Entry entry{
      .boutique_id = boutique_id,
      .journal_code = "VT",
      .date_ecriture = late_sync ? util::today_utc() : day,
      .libelle = late_sync ? fmt::format("Vente n° {} du {}/{}/{} (exercice clos)", vente_id,
                                         day.substr(8, 2), day.substr(5, 2), day.substr(0, 4))
                           : fmt::format("Vente n° {}", vente_id),
      .source_type = "vente",
      .source_id = vente_id,
      .user_id = user_id};
  const auto debit = [&](std::string_view compte, std::int64_t amount) {
    if (amount > 0) {
      entry.lignes.push_back(
          {.compte_id = ledger::account_id(c, boutique_id, compte), .debit = amount});
    }
  };
  const auto credit = [&](std::string_view compte, std::int64_t amount) {
    if (amount > 0) {
      entry.lignes.push_back(
          {.compte_id = ledger::account_id(c, boutique_id, compte), .credit = amount});
    }
  };
  if (moyen == PaymentMethod::credit) {
    debit("411", a.net - avance);
    debit("571", avance);  // an advance is paid in cash
  } else {
    debit(treasury_account(moyen), a.net);
  }
  debit("7019", remise);
  credit("701", a.base);
  credit("7018", a.surplus);
  return entry;
}

// A cart priced on our side: the products as stored, whether each price was off the list,
// the amounts, and how far the till's own total is from ours (thousandths of FCFA).
struct PricedCart {
  std::vector<catalog::ProductRow> products;
  std::vector<bool> hors_tarif;
  Amounts amounts;
  Int128 ecart = 0;
};

// Products, prices and amounts on our side; the embedded product is the screen's copy.
PricedCart price_lines(db::Connection& c, std::int64_t boutique_id, const SaleRecord& record,
                       bool online) {
  PricedCart cart;
  Amounts& a = cart.amounts;
  domain::Json errors = domain::Json::object();
  for (std::size_t i = 0; i < record.lignes.size(); ++i) {
    const SaleLine& line = record.lignes[i];
    const std::string prefix = fmt::format("produits.{}.", i);
    auto product =
        line.produit_id <= 0
            ? std::nullopt
            : (online ? catalog::find_product(c, boutique_id, line.produit_id,
                                              catalog::ProductState::live)
                      : catalog::find_product_any_state(c, boutique_id, line.produit_id));
    if (!product) {
      throw domain::Refusal(422, fmt::format("Produit introuvable : {}", line.nom));
    }
    const bool listed =
        line.prix > 0 && (line.prix == product->prix_detail || line.prix == product->prix_master ||
                          line.prix == product->prix_vente);
    if (online && !listed) {
      errors[prefix + "prix"] = domain::Json::array(
          {fmt::format("Le prix de « {} » ne correspond pas à son tarif.", product->nom)});
    }
    cart.hors_tarif.push_back(!listed);
    if (line.remise_unitaire > checked_add(line.prix, line.surplus_unitaire)) {
      errors[prefix + "remise_unitaire"] = domain::Json::array(
          {fmt::format("La remise sur « {} » dépasse son prix.", product->nom)});
    }
    a.base = checked_add(a.base, times(line.prix, line.quantite));
    a.surplus = checked_add(a.surplus, times(line.surplus_unitaire, line.quantite));
    a.remises_lignes = checked_add(a.remises_lignes, times(line.remise_unitaire, line.quantite));
    cart.products.push_back(std::move(*product));
  }
  a.brut = checked_add(a.base, a.surplus);
  if (a.brut > kMaxSaleAmount) throw util::Overflow();
  if (record.remise < a.remises_lignes || record.remise > a.brut) {
    errors["remise"] = domain::Json::array({"La remise totale n'est pas valide."});
  }
  if (!errors.empty()) throw domain::unprocessable(errors);
  a.net = checked_sub(a.brut, record.remise);
  cart.ecart = static_cast<Int128>(record.montant_total_milliemes) -
               static_cast<Int128>(a.net) * kThousandth;
  if (online && (cart.ecart > kThousandth || cart.ecart < -kThousandth)) {
    throw domain::Refusal(422, std::string(texts::kTotalMismatch));
  }
  return cart;
}

struct Settlement {
  bool is_proforma = false;  // a proforma is not paid: type and method mean nothing
  PaymentType type = PaymentType::contant;
  PaymentMethod moyen = PaymentMethod::especes;
  std::int64_t avance = 0;
  bool on_credit() const { return !is_proforma && type == PaymentType::credit; }
};

// How a firm sale is paid: a credit method makes a credit sale and the other way round, and
// an advance never exceeds the net (refused online, clamped offline).
Settlement settle_payment(const SaleRecord& record, std::int64_t net, bool online) {
  Settlement p{.is_proforma = record.is_proforma};
  if (record.is_proforma) return p;
  const auto type = parse_payment_type(record.type_paiement);
  if (!type) {
    throw domain::unprocessable(domain::Json{
        {"type_paiement", domain::Json::array({"Le type de paiement n'est pas valide."})}});
  }
  p.type = *type;
  if (record.moyen_paiement.empty()) {
    p.moyen = p.type == PaymentType::credit ? PaymentMethod::credit : PaymentMethod::especes;
  } else if (const auto moyen = parse_payment_method(record.moyen_paiement)) {
    p.moyen = *moyen;
  } else {
    throw domain::unprocessable(domain::Json{
        {"moyen_paiement", domain::Json::array({"Le moyen de paiement n'est pas valide."})}});
  }
  if (p.moyen == PaymentMethod::credit) p.type = PaymentType::credit;
  if (p.type == PaymentType::credit) {
    p.moyen = PaymentMethod::credit;
    p.avance = record.montant_avance;
    if (p.avance > net) {
      if (online) throw domain::Refusal(422, "L'avance ne peut pas dépasser le montant total");
      p.avance = net;
    }
  }
  return p;
}

// Whether the sale is synchronised into a year closed meanwhile. Online the till can still
// change the date, so a closed year is refused; a queued sale already happened, so it is kept
// on its own day and marked.
bool check_year(db::Connection& c, std::int64_t boutique_id, const SaleRecord& record,
                const std::string& day, bool online) {
  if (record.is_proforma) return false;
  const int annee = std::stoi(day.substr(0, 4));
  if (online) {
    fiscal_years::check_open(c, boutique_id, annee);
    return false;
  }
  return !year_open(c, boutique_id, annee);
}

// The sale row: who, when, how much, and what is still owed.
NewSale sale_row(std::int64_t boutique_id, std::int64_t user_id, const SaleRecord& record,
                 const PricedCart& cart, const Settlement& p, const std::string& day,
                 bool late_sync) {
  const Amounts& a = cart.amounts;
  const Int128 ecart = cart.ecart;
  NewSale sale{.boutique_id = boutique_id,
               .user_id = user_id,
               .client_nom = record.client_nom.empty()
                                 ? (record.is_proforma ? "Anonyme" : "ANONYME")
                                 : record.client_nom,
               .client_numero = record.client_numero,
               .adresse = record.adresse,
               .jour = day,
               .montant_total = a.net,
               .remise = record.remise,
               .surplus = a.surplus,
               .type_paiement = std::string(record.is_proforma ? "proforma" : to_string(p.type)),
               .is_proforma = record.is_proforma,
               .offline_id = record.offline_id,
               .created_offline_at = record.created_offline_at,
               .ecart_client = util::checked_narrow(
                   (ecart < 0 ? ecart - kThousandth / 2 : ecart + kThousandth / 2) / kThousandth),
               .late_sync = late_sync};
  if (record.is_proforma) {
    sale.statut = "proforma";
    sale.montant_restant = a.net;
  } else {
    sale.moyen_paiement = std::string(to_string(p.moyen));
    sale.montant_recu = record.montant_recu;
    sale.montant_avance = p.avance;
    if (p.on_credit()) {
      sale.montant_restant = checked_sub(a.net, p.avance);
      sale.statut = sale.montant_restant > 0 ? "credit" : "payee";
      sale.with_due_date = true;
    } else {
      sale.statut = "payee";
      sale.monnaie_rendue = std::max<std::int64_t>(0, checked_sub(record.montant_recu, a.net));
    }
  }
  return sale;
}

// A placeholder name never becomes a customer, but a phone still finds one.
std::optional<std::int64_t> link_customer(db::Connection& c, std::int64_t boutique_id,
                                          const SaleRecord& record, const NewSale& sale,
                                          const Settlement& payment) {
  if (record.is_proforma) return std::nullopt;
  const std::string cle = phone_key(record.client_numero);
  const bool placeholder = is_placeholder_name(record.client_nom);
  if (!cle.empty()) {
    return customer_for_phone(c, boutique_id, cle, record.client_numero, sale.client_nom,
                              record.adresse, !placeholder);
  }
  if (!placeholder) {
    return customer_for_name(c, boutique_id, sale.client_nom, record.adresse, payment.on_credit());
  }
  return std::nullopt;
}

// The ceiling guards new debt taken at the till; a queued sale has already been handed over.
void check_ceiling(db::Connection& c, const NewSale& sale, const Settlement& payment, bool online) {
  if (!online || !sale.client_id || sale.montant_restant <= 0 || !payment.on_credit()) {
    return;
  }
  const CreditStanding standing = credit_standing(c, *sale.client_id);
  if (standing.plafond_credit && *standing.plafond_credit > 0 &&
      checked_add(standing.dette, sale.montant_restant) > *standing.plafond_credit) {
    throw domain::Refusal(422, fmt::format("Plafond de crédit dépassé pour ce client ({}).",
                                           util::money(*standing.plafond_credit, "F")));
  }
}

// The lines, and for a firm sale the stock each one takes.
void write_lines(db::Connection& c, std::int64_t boutique_id, std::int64_t user_id,
                 std::int64_t vente_id, const SaleRecord& record, const PricedCart& cart,
                 bool online) {
  for (std::size_t i = 0; i < record.lignes.size(); ++i) {
    const SaleLine& line = record.lignes[i];
    const catalog::ProductRow& product = cart.products[i];
    const std::int64_t prix_unitaire = checked_add(line.prix, line.surplus_unitaire);
    const std::int64_t remise = times(line.remise_unitaire, line.quantite);
    insert_sale_line(
        c, NewSaleLine{.vente_id = vente_id,
                       .produit_id = product.id,
                       .nom_produit = product.nom,
                       .quantite = line.quantite,
                       .prix_base = line.prix,
                       .surplus_unitaire = line.surplus_unitaire,
                       .prix_unitaire = prix_unitaire,
                       .surplus = times(line.surplus_unitaire, line.quantite),
                       .remise = remise,
                       .montant_total = checked_sub(times(prix_unitaire, line.quantite), remise),
                       .prix_achat = product.prix_achat,
                       .prix_hors_tarif = cart.hors_tarif[i]});
    if (record.is_proforma) continue;
    const catalog::StockAfter after = catalog::apply_stock_change(
        c, catalog::StockChange{.boutique_id = boutique_id,
                                .produit_id = product.id,
                                .type = catalog::MovementType::vente,
                                .quantite = line.quantite,
                                .description = fmt::format("Vente #{}", vente_id),
                                .user_id = user_id,
                                .source_type = "vente",
                                .source_id = vente_id,
                                .prix_vente = prix_unitaire});
    // Checked on the quantity after the change, inside the transaction, so two tills
    // cannot both sell the last unit; lines of one product add up the same way.
    if (online && after.quantite < 0) {
      throw domain::Refusal(
          422, fmt::format("Stock insuffisant pour « {} » (disponible : {}).", product.nom,
                           util::format_thousandths(after.quantite + line.quantite)));
    }
  }
}

}  // namespace

RecordedSale SaleService::record(const domain::AuthContext& caller, std::int64_t boutique_id,
                                 const SaleRecord& record, Channel channel) {
  // Every amount below is computed with checked arithmetic: what does not fit is refused as
  // a whole, and the transaction takes back anything already written.
  try {
    return write_sale(caller, boutique_id, record, channel);
  } catch (const util::Overflow&) {
    throw amount_out_of_range();
  }
}

RecordedSale SaleService::write_sale(const domain::AuthContext& caller, std::int64_t boutique_id,
                                     const SaleRecord& record, Channel channel) {
  const bool online = channel == Channel::online;
  return db_.write([&](db::Connection& c) -> RecordedSale {
    // Looked up inside the write transaction: two sends of one record that race (a retry
    // after a lost answer, the queue and the till at once) are serialised by the writer, so
    // the second always finds the first.
    if (record.offline_id) {
      if (const auto existing = find_sale_by_offline_id(c, boutique_id, *record.offline_id)) {
        return RecordedSale{.vente_id = existing->vente_id,
                            .facture_id = invoice_of(c, existing->vente_id),
                            .is_proforma = existing->is_proforma,
                            .duplicate = true};
      }
    }

    const PricedCart cart = price_lines(c, boutique_id, record, online);
    const Settlement payment = settle_payment(record, cart.amounts.net, online);
    // The shop's own calendar: "today" is its local day, as its cash session counts it.
    const std::string today = util::local_day(util::unix_now(), cash::shop_zone(c, boutique_id));
    const std::string day = sale_day(record.date, channel, today);
    const bool year_closed = check_year(c, boutique_id, record, day, online);
    // A closed cash day takes no new sale at the till; a queued sale already happened on it,
    // so it is kept there, marked, and leaves the closing's snapshot as it was.
    bool late_sync = year_closed;
    if (!record.is_proforma && cash::is_day_closed(c, boutique_id, day)) {
      if (online) throw domain::Refusal(422, cash::closed_day_text(day));
      late_sync = true;
    }
    NewSale sale = sale_row(boutique_id, caller.user_id, record, cart, payment, day, late_sync);
    sale.client_id = link_customer(c, boutique_id, record, sale, payment);
    check_ceiling(c, sale, payment, online);
    const std::int64_t vente_id = insert_sale(c, sale);
    write_lines(c, boutique_id, caller.user_id, vente_id, record, cart, online);

    RecordedSale result{.vente_id = vente_id, .is_proforma = record.is_proforma};
    if (record.is_proforma) return result;
    insert_invoice(c, boutique_id, vente_id, sale.jour);
    result.facture_id = vente_id;
    if (cart.amounts.brut > 0) {
      ledger::post_entry(c, sale_entry(c, boutique_id, vente_id, caller.user_id, day, year_closed,
                                       cart.amounts, payment.moyen, payment.avance, record.remise));
    }
    sales_journal::append(
        c, sales_journal::NewEvent{.boutique_id = boutique_id,
                                   .evenement = online ? sales_journal::Event::vente
                                                       : sales_journal::Event::synchronisation,
                                   .vente_id = vente_id,
                                   .montant_vente = cart.amounts.net,
                                   .montant = cart.amounts.net});
    return result;
  });
}

SyncOutcome SaleService::sync_offline(const domain::AuthContext& caller, std::int64_t boutique_id,
                                      const std::vector<OfflineEntry>& ventes) {
  SyncOutcome outcome;
  for (const OfflineEntry& entry : ventes) {
    const auto& offline_id = entry.offline_id;
    const auto refuse = [&](std::string message, const domain::Json& errors = nullptr) {
      domain::Json item{
          {"offline_id", offline_id ? domain::Json(*offline_id) : domain::Json(nullptr)},
          {"message", std::move(message)}};
      if (!errors.is_null()) item["errors"] = errors;
      outcome.errors.push_back(std::move(item));
    };
    if (!offline_id) {
      refuse("Identifiant hors ligne manquant.");
      continue;
    }
    if (!entry.record) {
      refuse(entry.refusal, entry.refusal_errors);
      continue;
    }
    try {
      const SaleRecord& sale = *entry.record;
      if (sale.boutique_id && *sale.boutique_id != boutique_id) {
        refuse("Cette vente appartient à une autre boutique.");
        continue;
      }
      outcome.synced.emplace_back(*offline_id, record(caller, boutique_id, sale, Channel::offline));
    } catch (const domain::Refusal& error) {
      refuse(error.text(), error.field_errors());
    } catch (const std::exception& error) {
      // One faulty entry must not keep the others from draining.
      spdlog::error("offline sale {} not recorded: {}", *offline_id, error.what());
      refuse(std::string(domain::texts::kInternal));
    }
  }
  return outcome;
}

ledger::Entry firm_sale_entry(db::Connection& c, std::int64_t boutique_id, std::int64_t vente_id,
                              std::int64_t user_id, const std::string& day,
                              const FirmSaleAmounts& amounts, PaymentMethod moyen,
                              std::int64_t avance) {
  Amounts a;
  a.base = amounts.base;
  a.surplus = amounts.surplus;
  a.brut = checked_add(amounts.base, amounts.surplus);
  a.net = amounts.net;
  return sale_entry(c, boutique_id, vente_id, user_id, day, false, a, moyen, avance,
                    amounts.remise);
}

std::optional<std::int64_t> link_firm_sale_customer(db::Connection& c, std::int64_t boutique_id,
                                                    const std::string& client_nom,
                                                    const std::string& client_numero,
                                                    const std::string& adresse, bool on_credit) {
  SaleRecord record;
  record.client_nom = client_nom;
  record.client_numero = client_numero;
  record.adresse = adresse;
  NewSale sale;
  sale.client_nom = client_nom.empty() ? "ANONYME" : client_nom;
  Settlement payment;
  payment.type = on_credit ? PaymentType::credit : PaymentType::contant;
  return link_customer(c, boutique_id, record, sale, payment);
}

}  // namespace tobaro::sales
