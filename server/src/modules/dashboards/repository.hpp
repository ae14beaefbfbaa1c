#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::dashboards {

struct ShopFacts {
  std::string time_zone = "UTC";
  std::int64_t produit_count = 0;
  std::int64_t categorie_count = 0;
  std::optional<int> annee_active;
};
ShopFacts shop_facts(db::Connection& c, std::int64_t boutique_id);

// Calls `visit(quantite_milliemes, prix_vente)` for each live product's stock.
void scan_stock(db::Connection& c, std::int64_t boutique_id,
                const std::function<void(std::int64_t, std::int64_t)>& visit);

// Firm, not cancelled sales of the shop dated from `from` (included) to `to` (excluded), UTC
// instants: `visit(date_vente, montant_total)`. The amounts are those left after returns.
void scan_sales(db::Connection& c, std::int64_t boutique_id, std::string_view from,
                std::string_view to,
                const std::function<void(std::string_view, std::int64_t)>& visit);

struct RecentLine {
  std::int64_t id = 0;
  std::string nom;
  std::optional<std::string> image;
  std::string categorie;
  std::optional<std::string> config;
  std::int64_t quantite = 0;  // thousandths
  std::int64_t prix_unitaire = 0;
};
std::vector<RecentLine> recent_lines(db::Connection& c, std::int64_t boutique_id, int limit);

}  // namespace tobaro::dashboards
