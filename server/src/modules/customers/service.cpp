/*
 * Computes customer figures and applies customer writes for one shop. list, one and profile read
 * the shop's time zone and thresholds, scan the sales once, and fold each sale in with add_sale.
 * Only after every sale is in do they call finish, because points and tier depend on the totals.
 * loyal ranks the output of list. create, update and remove check their rules inside one write
 * transaction and refresh the search index. The refusals they raise use the shared texts, and
 * create and update then read the record back in a separate read transaction.
 */
#include "modules/customers/service.hpp"

#include <algorithm>
#include <map>

#include "domain/refusal.hpp"
#include "modules/credits/repository.hpp"
#include "modules/credits/service.hpp"
#include "modules/search/index.hpp"
#include "util/checked.hpp"
#include "util/time.hpp"
#include "util/zone_time.hpp"

namespace tobaro::customers {
namespace {

using util::checked_add;

// The shop's day count of an instant stored as "YYYY-MM-DDTHH:MM:SS…Z".
std::int64_t day_of(std::string_view instant, std::string_view zone) {
  // The instant is moved to the shop's clock before it is divided into days.
  if (const auto seconds = util::unix_seconds_of(instant)) {
    const std::int64_t local = *seconds + util::zone_offset(zone, *seconds).value_or(0);
    // Floor division keeps instants before 1970 on the earlier day: local -1 gives (-1 - 86399) /
    // 86400 = -1, not 0.
    return local >= 0 ? local / 86400 : (local - 86399) / 86400;
  }
  // An instant that cannot be parsed falls back to its first ten characters read as a date, with
  // no zone shift. If that fails too, the day is 0.
  return util::days_of_day(instant.substr(0, 10)).value_or(0);
}

// Everything a figure computation needs about the shop, read once per request.
struct ShopContext {
  credits::ShopBlock shop;
  Thresholds thresholds;
  std::int64_t today = 0;
};

ShopContext context_of(db::Connection& c, std::int64_t boutique_id, std::int64_t now) {
  ShopContext ctx;
  // A shop without a credit block gets its default values, including the time zone used below.
  ctx.shop = credits::shop_block(c, boutique_id).value_or(credits::ShopBlock{});
  ctx.thresholds = shop_thresholds(c, boutique_id);
  // The current day count on the shop's clock, or 0 if the local day cannot be parsed.
  ctx.today = util::days_of_day(util::local_day(now, ctx.shop.time_zone)).value_or(0);
  return ctx;
}

// The refusal body maps the field to a one-element list of messages, and the same text serves as
// the message.
domain::Refusal field_refusal(std::string_view field, std::string_view text) {
  return domain::unprocessable(domain::Json{{std::string(field), domain::Json::array({text})}},
                               text);
}

bool is_unique_violation(const db::DatabaseError& e) {
  return e.failure() == db::Failure::unique_violation;
}

}  // namespace

// For example, "+223 70 12 34 56" and "70 12 34 56" both give "22370123456": the first already has
// eleven digits, while the second has eight and gets the prefix.
std::optional<std::string> phone_key(std::string_view telephone) {
  std::string digits;
  for (const char ch : telephone) {
    if (ch >= '0' && ch <= '9') digits += ch;
  }
  if (digits.empty()) return std::nullopt;
  if (digits.size() == 8) digits.insert(0, "223");
  return digits;
}

// Tiers are tested from the highest down, and the first threshold the volume meets wins.
std::string_view tier_of(std::int64_t volume, const Thresholds& t) {
  if (volume >= t.platine) return "VIP Platine";
  if (volume >= t.vip_or) return "VIP Or";
  if (volume >= t.argent) return "Argent";
  if (volume >= t.bronze) return "Bronze";
  return {};
}

std::string_view tier_color(std::string_view tier) {
  if (tier == "VIP Platine") return "#8b5cf6";
  if (tier == "VIP Or") return "#f59e0b";
  if (tier == "Argent") return "#3b82f6";
  if (tier == "Bronze") return "#d97706";
  return {};
}

// Only a credit sale leaves anything owing. A sale of any other payment type counts as fully paid,
// whatever montant_restant holds.
void add_sale(CustomerFigures& f, const SaleFact& sale, std::int64_t sale_day, std::int64_t today) {
  f.total_achats = checked_add(f.total_achats, sale.montant_total);
  f.nb_achats += 1;
  const std::int64_t restant = sale.type_paiement == "credit" ? sale.montant_restant : 0;
  f.total_dette = checked_add(f.total_dette, restant);
  // The amount paid is floored at zero, so a remainder above the total never lowers it.
  f.paye = checked_add(f.paye, std::max<std::int64_t>(0, sale.montant_total - restant));
  if (restant == 0) {
    f.volume_paye = checked_add(f.volume_paye, sale.montant_total);
    f.nb_payes += 1;
  }
  // The last twelve months: from the same day a year ago (365 days), today included.
  if (sale_day > today - 365) f.volume_12_mois = checked_add(f.volume_12_mois, sale.montant_total);
  // Only unpaid credit sales with a parsable due date strictly before today count as overdue. The
  // largest lateness in days is kept.
  if (restant > 0 && sale.date_echeance) {
    if (const auto due = util::days_of_day(*sale.date_echeance); due && today > *due) {
      f.has_overdue = true;
      f.max_days_overdue = std::max(f.max_days_overdue, today - *due);
    }
  }
}

void finish(CustomerFigures& f, const Thresholds& t) {
  // One point per 1000 francs paid, truncated: 2999 paid gives 2 points.
  f.points_fidelite = f.paye / 1000;
  f.tier = std::string(tier_of(f.volume_12_mois, t));
}

// An empty clock defaults to the system's Unix time, so tests can inject a fixed clock.
CustomerService::CustomerService(db::Database& db, Clock clock)
    : db_(db), clock_(clock ? std::move(clock) : Clock(&util::unix_now)) {}

// The clock is read once, before the transaction, so every customer is judged against the same
// day.
std::vector<Customer> CustomerService::list(std::int64_t boutique_id) {
  const std::int64_t now = clock_();
  return db_.read([&](db::Connection& c) {
    const ShopContext ctx = context_of(c, boutique_id, now);
    std::vector<Customer> out;
    // Maps each customer id to its position in `out`, so a single scan over all of the shop's
    // sales can credit each one. Sales for ids that are not listed are skipped.
    std::map<std::int64_t, std::size_t> index;
    for (CustomerRow& row : list_customers(c, boutique_id)) {
      index.emplace(row.id, out.size());
      out.push_back(Customer{std::move(row), {}});
    }
    scan_sales(c, boutique_id, std::nullopt, [&](const SaleFact& sale) {
      const auto it = index.find(sale.client_id);
      if (it == index.end()) return;
      add_sale(out[it->second].figures, sale, day_of(sale.date_vente, ctx.shop.time_zone),
               ctx.today);
    });
    for (Customer& customer : out) finish(customer.figures, ctx.thresholds);
    return out;
  });
}

// Runs on the caller's connection, so create and update can read the record back inside their own
// read transaction. Unlike list, it reads the clock itself.
Customer CustomerService::one(db::Connection& c, std::int64_t boutique_id, std::int64_t id) {
  auto row = find_customer(c, boutique_id, id);
  if (!row) throw domain::not_found(texts::kNotFound);
  const ShopContext ctx = context_of(c, boutique_id, clock_());
  Customer customer{std::move(*row), {}};
  scan_sales(c, boutique_id, id, [&](const SaleFact& sale) {
    add_sale(customer.figures, sale, day_of(sale.date_vente, ctx.shop.time_zone), ctx.today);
  });
  finish(customer.figures, ctx.thresholds);
  return customer;
}

// Builds the same figures as one, and also keeps every sale and collects the customer's open
// credit debts for aging.
Profile CustomerService::profile(std::int64_t boutique_id, std::int64_t id) {
  const std::int64_t now = clock_();
  return db_.read([&](db::Connection& c) {
    auto row = find_customer(c, boutique_id, id);
    if (!row) throw domain::not_found(texts::kNotFound);
    const ShopContext ctx = context_of(c, boutique_id, now);
    Profile p;
    p.client.row = std::move(*row);
    std::vector<credits::OpenDebt> debts;
    scan_sales(c, boutique_id, id, [&](const SaleFact& sale) {
      add_sale(p.client.figures, sale, day_of(sale.date_vente, ctx.shop.time_zone), ctx.today);
      p.ventes.push_back(sale);
      if (sale.type_paiement == "credit" && sale.montant_restant > 0) {
        debts.push_back(credits::OpenDebt{.vente_id = sale.id,
                                          .date_vente = sale.date_vente,
                                          .date_echeance = sale.date_echeance,
                                          .montant_restant = sale.montant_restant,
                                          .client_id = id,
                                          .nom = p.client.row.nom,
                                          .telephone = p.client.row.telephone.value_or("")});
      }
    });
    finish(p.client.figures, ctx.thresholds);
    const CustomerFigures& f = p.client.figures;
    // The average basket is rounded half up: a total of 1001 over 2 sales gives (1001 + 1) / 2 =
    // 501, and no purchases give 0.
    p.panier_moyen = f.nb_achats == 0 ? 0 : (f.total_achats + f.nb_achats / 2) / f.nb_achats;
    // Oldest first in the reminder, as the aged balance lists them.
    std::reverse(debts.begin(), debts.end());
    const credits::AgingBalance aged =
        credits::age_debts(debts, util::day_of_days(ctx.today), ctx.shop);
    // Only the front debtor is used. With no open debt, the aging stays at zero and there is no
    // message or link.
    if (!aged.debtors.empty()) {
      const credits::Debtor& d = aged.debtors.front();
      p.aging = Aging{d.current, d.days30_60, d.over60};
      p.whatsapp_message = d.whatsapp_message;
      // The profile carries the click-to-chat address too; the aged balance leaves it to the
      // screen.
      if (d.clean_tel && d.whatsapp_message) {
        p.whatsapp_link = credits::whatsapp_link(*d.clean_tel, *d.whatsapp_message);
      }
    }
    p.paiements = customer_payments(c, boutique_id, id);
    return p;
  });
}

// Ranks by settled volume over all time, not by the twelve-month volume that sets the tier.
// Customers with nothing settled are dropped. The stable sort keeps list order among ties, and
// ranks start at 1.
std::vector<RankEntry> CustomerService::loyal(std::int64_t boutique_id) {
  std::vector<Customer> all = list(boutique_id);
  std::erase_if(all, [](const Customer& c) { return c.figures.volume_paye <= 0; });
  std::stable_sort(all.begin(), all.end(), [](const Customer& a, const Customer& b) {
    return a.figures.volume_paye > b.figures.volume_paye;
  });
  if (all.size() > 10) all.resize(10);
  std::vector<RankEntry> out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    out.push_back(RankEntry{static_cast<std::int64_t>(i + 1), std::move(all[i])});
  }
  return out;
}

namespace {

// The form's values over the record's, field by field as the body carried them.
CustomerFields merged(const CustomerRow& row, const CustomerForm& form) {
  // Fields without a has_ flag always take the form's value.
  CustomerFields f = form.fields;
  if (!form.has_telephone) {
    f.telephone = row.telephone;
    // The phone key is recomputed from the stored phone, so the uniqueness check in update still
    // sees the kept number.
    f.telephone_cle = row.telephone ? phone_key(*row.telephone) : std::nullopt;
  }
  if (!form.has_email) f.email = row.email;
  if (!form.has_adresse) f.adresse = row.adresse;
  if (!form.has_plafond) f.plafond_credit = row.plafond_credit;
  if (!form.has_nif) f.nif = row.nif;
  if (!form.has_rccm) f.rccm = row.rccm;
  if (!form.has_notes) f.notes = row.notes;
  return f;
}

}  // namespace

// The idempotency key is looked up before the phone check, so a replay returns the existing id as
// a duplicate even if its phone would now clash.
Created CustomerService::create(std::int64_t boutique_id, const CustomerForm& form) {
  try {
    const auto [id, duplicate] = db_.write([&](db::Connection& c) -> std::pair<std::int64_t, bool> {
      if (form.cle_idempotence) {
        if (const auto known = find_by_key(c, boutique_id, *form.cle_idempotence)) {
          return {*known, true};
        }
      }
      if (form.fields.telephone_cle &&
          phone_taken(c, boutique_id, *form.fields.telephone_cle, std::nullopt)) {
        throw field_refusal("telephone", texts::kPhoneTaken);
      }
      const std::int64_t id = insert_customer(c, boutique_id, form.fields, form.cle_idempotence);
      search::index_customer(c, id);
      return {id, false};
    });
    return db_.read([&](db::Connection& c) { return Created{one(c, boutique_id, id), duplicate}; });
  } catch (const db::DatabaseError& e) {
    // Database errors other than unique violations propagate unchanged.
    if (!is_unique_violation(e)) throw;
    // Another till wrote first: the same key is this creation already recorded, the same
    // phone someone else's customer.
    if (form.cle_idempotence) {
      const auto known = db_.read(
          [&](db::Connection& c) { return find_by_key(c, boutique_id, *form.cle_idempotence); });
      if (known) {
        return db_.read([&](db::Connection& c) {
          return Created{one(c, boutique_id, *known), true};
        });
      }
    }
    // A unique violation without a key, or with a key that is still unknown, is reported as a
    // phone clash.
    throw field_refusal("telephone", texts::kPhoneTaken);
  }
}

// A missing customer raises not found. The phone check excludes the customer's own id, so keeping
// the same number is allowed.
Customer CustomerService::update(std::int64_t boutique_id, std::int64_t id,
                                 const CustomerForm& form) {
  try {
    db_.write([&](db::Connection& c) {
      const auto row = find_customer(c, boutique_id, id);
      if (!row) throw domain::not_found(texts::kNotFound);
      const CustomerFields f = merged(*row, form);
      if (f.telephone_cle && phone_taken(c, boutique_id, *f.telephone_cle, id)) {
        throw field_refusal("telephone", texts::kPhoneTaken);
      }
      update_customer(c, id, f);
      search::index_customer(c, id);
    });
  } catch (const db::DatabaseError& e) {
    if (!is_unique_violation(e)) throw;
    throw field_refusal("telephone", texts::kPhoneTaken);
  }
  // The read-back runs after the write transaction has committed.
  return db_.read([&](db::Connection& c) { return one(c, boutique_id, id); });
}

// Refuses unknown customers and any customer with recorded sales. The search index is refreshed
// after the deletion, as after every write.
void CustomerService::remove(std::int64_t boutique_id, std::int64_t id) {
  db_.write([&](db::Connection& c) {
    if (!find_customer(c, boutique_id, id)) throw domain::not_found(texts::kNotFound);
    if (has_sales(c, id)) throw domain::unprocessable(nullptr, texts::kHasSales);
    delete_customer(c, id);
    search::index_customer(c, id);
  });
}

}  // namespace tobaro::customers
