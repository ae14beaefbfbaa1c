#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::catalog {

// One product with its category name and its stock row, as every product answer shows it.
// Quantities are thousandths; prices whole FCFA.
struct ProductRow {
  std::int64_t id = 0;
  std::int64_t boutique_id = 0;
  std::int64_t categorie_id = 0;
  std::string categorie_nom;
  std::string nom;
  std::string reference;
  std::optional<std::string> code_barre;
  std::string description;
  std::int64_t prix_detail = 0;
  std::int64_t prix_master = 0;
  std::optional<std::string> image;   // path under the public storage directory
  std::optional<std::string> config;  // JSON object text
  std::optional<std::string> date_achat;
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> deleted_at;

  std::int64_t stock_id = 0;
  std::int64_t quantite = 0;
  std::int64_t prix_vente = 0;
  std::int64_t prix_achat = 0;
  std::optional<std::string> date_reapprovisionnement;
  std::string stock_description;
  std::string stock_updated_at;
};

enum class ProductState { live, trashed };

// Every product of the shop in `state`, newest first, handed to `visit` one at a time: the
// same row object is reused, so the visitor copies what it keeps. One query, no per-product
// lookups.
void scan_products(db::Connection& c, std::int64_t boutique_id, ProductState state,
                   const std::function<void(const ProductRow&)>& visit);

std::size_t count_products(db::Connection& c, std::int64_t boutique_id, ProductState state);

std::optional<ProductRow> find_product(db::Connection& c, std::int64_t boutique_id, std::int64_t id,
                                       ProductState state);
// The product created from one offline record, in whatever state it is now.
std::optional<std::int64_t> find_product_by_offline_id(db::Connection& c, std::int64_t boutique_id,
                                                       std::string_view offline_id);
std::optional<ProductRow> find_product_any_state(db::Connection& c, std::int64_t boutique_id,
                                                 std::int64_t id);

struct ProductFields {
  std::int64_t categorie_id = 0;
  std::string nom;
  std::string reference;
  std::string description;
  std::int64_t prix_detail = 0;
  std::int64_t prix_master = 0;
  std::optional<std::string> image;
  std::optional<std::string> config;
  std::optional<std::string> date_achat;
};

struct NewProduct {
  std::int64_t boutique_id = 0;
  ProductFields fields;
  std::int64_t prix_vente = 0;
  std::int64_t prix_achat = 0;
  std::optional<std::string> offline_id;
  std::optional<std::int64_t> created_by;
};

// Inserts the product and its stock row at quantity 0; the opening stock is a stock change.
std::int64_t insert_product(db::Connection& c, const NewProduct& product);
void update_product(db::Connection& c, std::int64_t id, const ProductFields& fields);
void update_stock_prices(db::Connection& c, std::int64_t produit_id, std::int64_t prix_vente,
                         std::int64_t prix_achat);
void set_product_trashed(db::Connection& c, std::int64_t id, bool trashed);

// Live products of other shops of the same account that match a product: same reference
// when the product has one, else same name (both compared folded). Per shop, the first match.
struct BranchShop {
  std::int64_t boutique_id = 0;
  std::string nom;
  std::string adresse;
  std::string telephone;
  bool is_parent = false;
  std::optional<std::int64_t> quantite;  // thousandths; none when the shop lacks the product
  std::optional<std::int64_t> prix_vente;
};
std::vector<BranchShop> branch_availability(db::Connection& c, std::int64_t boutique_id,
                                            std::string_view reference_cle,
                                            std::string_view nom_cle);

// The figures of the valuation, per live product of the shop.
struct StockValue {
  std::int64_t categorie_id = 0;
  std::string categorie_nom;
  std::int64_t quantite = 0;  // thousandths
  std::int64_t prix_vente = 0;
  std::int64_t prix_achat = 0;
};
std::vector<StockValue> stock_values(db::Connection& c, std::int64_t boutique_id);

// The shop's live products among `ids`, as id → name.
std::vector<std::pair<std::int64_t, std::string>> live_product_names(
    db::Connection& c, std::int64_t boutique_id, const std::vector<std::int64_t>& ids);

struct TopSeller {
  std::int64_t produit_id = 0;
  std::string nom;
  std::optional<std::string> image;
  std::string description;
  std::int64_t quantite = 0;             // thousandths sold, returns deducted
  std::int64_t revenue_thousandths = 0;  // Σ quantity × unit price charged, thousandths of FCFA
};
// Live products of the shop by quantity sold (sale movements minus returns), best first.
std::vector<TopSeller> top_sellers(db::Connection& c, std::int64_t boutique_id, std::size_t limit);

}  // namespace tobaro::catalog
