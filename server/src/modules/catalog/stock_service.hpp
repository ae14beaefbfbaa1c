#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "domain/caller.hpp"

namespace tobaro::catalog {

namespace texts {
inline constexpr std::string_view kReplenished = "Reapprovisionnement effectué avec succès";
inline constexpr std::string_view kReplenishment = "Réapprovisionnement";
inline constexpr std::string_view kAdjusted = "Stock régularisé avec succès !";
inline constexpr std::string_view kNegativeCount =
    "La quantité physique constatée ne peut pas être négative.";
inline constexpr std::string_view kReplenishmentTooLarge =
    "Le montant de ce réapprovisionnement est trop élevé.";
inline constexpr std::string_view kAdjustmentTooLarge =
    "La valeur de cet écart de stock est trop élevée.";
}  // namespace texts

// The reasons an inventory may give, as the adjustment dialog sends them.
inline constexpr std::string_view kAdjustmentReasons[] = {
    "Inventaire périodique",     "Casse / Avarie", "Vol / Perte non expliquée", "Périmé / Rebut",
    "Erreur de saisie initiale", "Autre motif"};

struct ReplenishmentLine {
  std::int64_t produit_id = 0;
  std::int64_t quantite = 0;  // thousandths of a whole number of units, > 0
};

struct Replenishment {
  std::int64_t id = 0;
  std::int64_t valeur_achat = 0;  // FCFA, posted to the books
  std::optional<std::string> numero_piece;
};

struct Adjustment {
  std::int64_t produit_id = 0;
  std::int64_t quantite_physique = 0;  // thousandths, >= 0
  std::string motif;
  std::optional<std::string> note;
  std::optional<std::string> cle;  // `idempotency_key`: a resend is applied once
};

struct AdjustmentResult {
  std::int64_t quantite_theorique = 0;
  std::int64_t quantite_physique = 0;
};

struct CategoryValuation {
  std::string nom;
  std::int64_t quantite_totale = 0;  // thousandths
  std::int64_t articles_count = 0;
  std::int64_t valeur_vente = 0;
  std::int64_t valeur_achat = 0;
};

struct Valuation {
  std::int64_t total_quantite_physique = 0;  // thousandths
  std::int64_t total_articles_distincts = 0;
  std::int64_t total_valeur_achat = 0;
  std::int64_t total_valeur_vente = 0;
  std::int64_t marge_brute_potentielle = 0;
  std::int64_t taux_marge_moyen_dixiemes = 0;  // percent, in tenths
  std::int64_t articles_en_rupture = 0;
  std::int64_t articles_stock_faible = 0;
  std::vector<CategoryValuation> categories;
};

// Stock operations outside sales: replenishment, inventory adjustment, valuation.
class StockService {
 public:
  explicit StockService(db::Database& db) : db_(db) {}

  // Adds every line to its product's stock, with a movement each, and posts the purchase to
  // the books (601 against 401 at the products' own costs), all in one transaction. Lines
  // naming no live product of the shop are refused together (422), nothing applied.
  // A resend under the same `key` answers the first replenishment and applies nothing.
  Replenishment replenish(const domain::AuthContext& caller, std::int64_t boutique_id,
                          const std::vector<ReplenishmentLine>& lines,
                          const std::optional<std::string>& key = std::nullopt);
  AdjustmentResult adjust(const domain::AuthContext& caller, std::int64_t boutique_id,
                          const Adjustment& adjustment);
  Valuation valuation(std::int64_t boutique_id);

 private:
  db::Database& db_;
};

}  // namespace tobaro::catalog
