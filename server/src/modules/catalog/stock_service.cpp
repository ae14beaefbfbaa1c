/*
 * Carries out the stock operations of StockService: replenishment, inventory adjustment and
 * valuation. Replenish and adjust each run inside one db_.write call. Each first returns any
 * outcome already stored under the caller's key. Otherwise it validates, changes stock through the
 * movement helpers, posts a journal entry for the value at cost, and stores the outcome as JSON
 * text for a resend. Quantities are thousandths of a unit and prices whole FCFA, so their products
 * are summed in 128 bits and turned back into FCFA once per total. Valuation only reads, then
 * aggregates in memory by category.
 */
#include "modules/catalog/stock_service.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "domain/refusal.hpp"
#include "modules/catalog/product_repository.hpp"
#include "modules/catalog/product_service.hpp"
#include "modules/catalog/replenishment_repository.hpp"
#include "modules/catalog/stock_movements.hpp"
#include "modules/idempotency/stored_answers.hpp"
#include "modules/ledger/posting.hpp"
#include "util/decimal.hpp"
#include "util/time.hpp"

namespace tobaro::catalog {
namespace {

// Five whole units in thousandths; a positive stock at or below this counts as low stock in
// valuation.
constexpr std::int64_t kLowStockLimit = 5 * util::kThousandth;

// quantity (thousandths) × price, in whole FCFA.
util::Int128 value_of(std::int64_t quantite, std::int64_t price) {
  // The product is in thousandths of FCFA, which to_fcfa converts. Widening before multiplying
  // keeps large quantities from overflowing 64 bits. Example: 2500 (2.5 units) × 1200 FCFA gives
  // 3,000,000, which is 3000 FCFA.
  return static_cast<util::Int128>(quantite) * price;
}

std::int64_t to_fcfa(util::Int128 thousandths_of_fcfa) {
  // Applied to whole sums rather than to each line, so rounding happens once and does not build up
  // across many lines.
  return util::divide_rounded(thousandths_of_fcfa, util::kThousandth);
}

}  // namespace

namespace {

// Operation names scope stored outcomes, so one key used for both a replenishment and an
// adjustment finds two separate results.
constexpr std::string_view kReplenishOperation = "reappro";
constexpr std::string_view kAdjustOperation = "ajustement";

// Stored form of a replenishment outcome. numero_piece is JSON null when no entry was posted,
// which is the case when valeur_achat is zero.
std::string outcome_text(const Replenishment& r) {
  return domain::Json{
      {"id", r.id},
      {"valeur_achat", r.valeur_achat},
      {"numero_piece", r.numero_piece ? domain::Json(*r.numero_piece) : domain::Json(nullptr)}}
      .dump();
}

// Inverse of outcome_text; at() throws on a missing field, and a non-string numero_piece leaves
// the optional empty.
Replenishment replenishment_of(const std::string& text) {
  const auto j = domain::Json::parse(text);
  Replenishment r;
  r.id = j.at("id").get<std::int64_t>();
  r.valeur_achat = j.at("valeur_achat").get<std::int64_t>();
  if (j.at("numero_piece").is_string()) r.numero_piece = j.at("numero_piece").get<std::string>();
  return r;
}

// Stored form of an adjustment outcome, keyed "theorique" and "physique", which adjustment_of
// reads back.
std::string outcome_text(const AdjustmentResult& r) {
  return domain::Json{{"theorique", r.quantite_theorique}, {"physique", r.quantite_physique}}
      .dump();
}

AdjustmentResult adjustment_of(const std::string& text) {
  const auto j = domain::Json::parse(text);
  return AdjustmentResult{j.at("theorique").get<std::int64_t>(),
                          j.at("physique").get<std::int64_t>()};
}

}  // namespace

Replenishment StockService::replenish(const domain::AuthContext& caller, std::int64_t boutique_id,
                                      const std::vector<ReplenishmentLine>& lines,
                                      const std::optional<std::string>& key) {
  // The too-large refusal below is thrown after stock has changed, so undoing those changes
  // depends on db_.write discarding the transaction on an exception.
  return db_.write([&](db::Connection& c) {
    if (key) {
      // A resend returns the first result as stored, even if its lines differ from the first
      // request's.
      if (const auto kept = idempotency::find_outcome(c, boutique_id, kReplenishOperation, *key)) {
        return replenishment_of(*kept);
      }
    }
    std::vector<std::int64_t> ids;
    for (const auto& line : lines) ids.push_back(line.produit_id);
    // found holds (id, name) pairs; each line is checked against it with a linear scan. A product
    // listed twice is simply found twice.
    const auto found = live_product_names(c, boutique_id, ids);
    domain::Json errors = domain::Json::object();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const bool known = std::any_of(found.begin(), found.end(), [&](const auto& product) {
        return product.first == lines[i].produit_id;
      });
      if (!known) {
        // The error key uses the zero-based index and the message the one-based line number.
        // Example: an unknown third line gives "produits.2.produit_id" with "Ligne 3".
        errors[fmt::format("produits.{}.produit_id", i)] = domain::Json::array(
            {fmt::format("Ligne {} : produit introuvable dans cette boutique.", i + 1)});
      }
    }
    // Every unknown line is reported in one 422, raised before anything is written.
    if (!errors.empty()) throw domain::unprocessable(errors);

    const std::string today = util::today_utc();
    Replenishment result;
    // The record is inserted first so its id can be each movement's source_id; its value is filled
    // in afterwards by set_replenishment_value.
    result.id = insert_replenishment(c, boutique_id, caller.user_id, today);
    util::Int128 total = 0;
    for (const auto& line : lines) {
      const StockAfter after =
          apply_stock_change(c, StockChange{.boutique_id = boutique_id,
                                            .produit_id = line.produit_id,
                                            .type = MovementType::ajout,
                                            .quantite = line.quantite,
                                            .description = std::string(texts::kReplenishment),
                                            .user_id = caller.user_id,
                                            .source_type = "reappro",
                                            .source_id = result.id});
      mark_replenished(c, line.produit_id, today);
      // Each line is valued at the purchase price returned by apply_stock_change for that product.
      total += value_of(line.quantite, after.prix_achat);
    }
    // Both lines of the entry carry the full amount, so the rounded total is checked against the
    // ledger's per-line maximum before anything is posted.
    if (to_fcfa(total) > ledger::kMaxLineAmount) {
      throw domain::Refusal(422, std::string(texts::kReplenishmentTooLarge));
    }
    result.valeur_achat = to_fcfa(total);
    set_replenishment_value(c, result.id, result.valeur_achat);
    // Intermittent inventory: the purchase is a charge; goods bought at no cost post nothing.
    if (result.valeur_achat > 0) {
      const auto posted = ledger::post_entry(
          c, ledger::Entry{.boutique_id = boutique_id,
                           .journal_code = "AC",
                           .date_ecriture = today,
                           .libelle = fmt::format("Réapprovisionnement n° {}", result.id),
                           .lignes = {{.compte_id = ledger::account_id(c, boutique_id, "601"),
                                       .debit = result.valeur_achat},
                                      {.compte_id = ledger::account_id(c, boutique_id, "401"),
                                       .credit = result.valeur_achat}},
                           .source_type = "reappro",
                           .source_id = result.id,
                           .user_id = caller.user_id});
      result.numero_piece = posted.numero_piece;
    }
    // The outcome is kept only once everything has succeeded, so a failed attempt can be retried
    // under the same key.
    if (key)
      idempotency::keep_outcome(c, boutique_id, kReplenishOperation, *key, outcome_text(result));
    return result;
  });
}

AdjustmentResult StockService::adjust(const domain::AuthContext& caller, std::int64_t boutique_id,
                                      const Adjustment& adjustment) {
  return db_.write([&](db::Connection& c) {
    // A count is absolute: sent again after a sale, it would undo that sale's stock change.
    if (adjustment.cle) {
      if (const auto kept =
              idempotency::find_outcome(c, boutique_id, kAdjustOperation, *adjustment.cle)) {
        return adjustment_of(*kept);
      }
    }
    // Read before set_stock_quantity, so product->quantite is the theoretical quantity from before
    // the count.
    const auto product = find_product(c, boutique_id, adjustment.produit_id, ProductState::live);
    if (!product) throw domain::not_found(texts::kProductNotFound);
    std::string description = adjustment.motif;
    // Example: motif "Périmé / Rebut" with note "lot 4" gives "Périmé / Rebut - lot 4".
    if (adjustment.note) description += " - " + *adjustment.note;
    set_stock_quantity(c, adjustment.quantite_physique,
                       StockChange{.boutique_id = boutique_id,
                                   .produit_id = adjustment.produit_id,
                                   .description = std::move(description),
                                   .user_id = caller.user_id,
                                   .source_type = "ajustement",
                                   .motif = adjustment.motif,
                                   .note = adjustment.note});
    // The gap at cost goes to the books: a loss is a charge against the goods (6031 / 311),
    // a surplus the reverse. A gap worth nothing (no cost, or none counted) posts nothing.
    const std::int64_t difference = adjustment.quantite_physique - product->quantite;
    // Example: theoretical 10000 and counted 7500 give a difference of -2500. At a cost of 800 the
    // gap is 2,000,000 thousandths, which is 2000 FCFA, posted as a loss.
    const util::Int128 gap =
        value_of(difference < 0 ? -difference : difference, product->prix_achat);
    if (to_fcfa(gap) > ledger::kMaxLineAmount) {
      throw domain::Refusal(422, std::string(texts::kAdjustmentTooLarge));
    }
    const std::int64_t value = to_fcfa(gap);
    if (value > 0) {
      const std::int64_t charge = ledger::account_id(c, boutique_id, "6031");
      const std::int64_t goods = ledger::account_id(c, boutique_id, "311");
      // A surplus swaps the two accounts: 311 is debited and 6031 credited.
      const bool loss = difference < 0;
      // The entry's source_id is the product id, since an adjustment has no record id of its own
      // here.
      ledger::post_entry(
          c, ledger::Entry{.boutique_id = boutique_id,
                           .journal_code = "OD",
                           .date_ecriture = util::today_utc(),
                           .libelle = fmt::format("Régularisation de stock : {} ({})", product->nom,
                                                  adjustment.motif),
                           .lignes = {{.compte_id = loss ? charge : goods, .debit = value},
                                      {.compte_id = loss ? goods : charge, .credit = value}},
                           .source_type = "ajustement",
                           .source_id = adjustment.produit_id,
                           .user_id = caller.user_id});
    }
    // Returns the quantity before the count and the counted quantity; the same pair is what gets
    // stored for a resend.
    const AdjustmentResult result{product->quantite, adjustment.quantite_physique};
    if (adjustment.cle) {
      idempotency::keep_outcome(c, boutique_id, kAdjustOperation, *adjustment.cle,
                                outcome_text(result));
    }
    return result;
  });
}

Valuation StockService::valuation(std::int64_t boutique_id) {
  // The only database access is this one read; all aggregation below runs in memory afterwards.
  const auto values = db_.read([&](db::Connection& c) { return stock_values(c, boutique_id); });
  // Per-category accumulators; values are kept in thousandths of FCFA in 128 bits and rounded only
  // when the result is built.
  struct Sums {
    std::string nom;
    std::int64_t quantite = 0;
    std::int64_t count = 0;
    util::Int128 vente = 0;
    util::Int128 achat = 0;
  };
  // Keyed by category id, so two categories with the same name stay separate; each category's name
  // is taken from its last product.
  std::map<std::int64_t, Sums> by_category;
  Valuation result;
  util::Int128 vente = 0;
  util::Int128 achat = 0;
  for (const StockValue& value : values) {
    // A stock below zero (sales recorded offline) is worth nothing, not a negative amount.
    const std::int64_t counted = std::max<std::int64_t>(value.quantite, 0);
    result.total_quantite_physique += counted;
    // Every product row is counted as distinct, including those out of stock.
    ++result.total_articles_distincts;
    // Zero or negative stock counts as out of stock. Example: 3000 thousandths is low; 5001 is
    // neither.
    if (value.quantite <= 0) {
      ++result.articles_en_rupture;
    } else if (value.quantite <= kLowStockLimit) {
      ++result.articles_stock_faible;
    }
    vente += value_of(counted, value.prix_vente);
    achat += value_of(counted, value.prix_achat);
    Sums& sums = by_category[value.categorie_id];
    sums.nom = value.categorie_nom;
    sums.quantite += counted;
    ++sums.count;
    sums.vente += value_of(counted, value.prix_vente);
    sums.achat += value_of(counted, value.prix_achat);
  }
  result.total_valeur_vente = to_fcfa(vente);
  result.total_valeur_achat = to_fcfa(achat);
  // The margin comes from the rounded totals, so it equals the difference of the two FCFA figures
  // shown.
  result.marge_brute_potentielle = result.total_valeur_vente - result.total_valeur_achat;
  if (result.total_valeur_vente > 0) {
    // Example: sales 10000 and cost 7500 give a margin of 2500, and 2500 × 1000 / 10000 = 250
    // tenths, that is 25.0 %. With no sales value the rate stays 0.
    result.taux_marge_moyen_dixiemes =
        util::divide_rounded(static_cast<util::Int128>(result.marge_brute_potentielle) * 1000,
                             result.total_valeur_vente);
  }
  for (auto& [id, sums] : by_category) {
    result.categories.push_back(CategoryValuation{.nom = std::move(sums.nom),
                                                  .quantite_totale = sums.quantite,
                                                  .articles_count = sums.count,
                                                  .valeur_vente = to_fcfa(sums.vente),
                                                  .valeur_achat = to_fcfa(sums.achat)});
  }
  // std::sort is not stable, so categories with equal names come out in no set order.
  std::sort(result.categories.begin(), result.categories.end(),
            [](const auto& a, const auto& b) { return a.nom < b.nom; });
  return result;
}

}  // namespace tobaro::catalog
