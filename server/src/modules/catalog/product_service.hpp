#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "domain/caller.hpp"
#include "modules/catalog/picture_store.hpp"
#include "modules/catalog/product_encoding.hpp"
#include "modules/catalog/product_repository.hpp"
#include "modules/catalog/stock_movements.hpp"

namespace tobaro::catalog {

namespace texts {
inline constexpr std::string_view kProductNotFound = "Produit introuvable.";
inline constexpr std::string_view kProductNotInTrash = "Produit introuvable dans la corbeille.";
inline constexpr std::string_view kProductRestored = "Produit restauré avec succès";
inline constexpr std::string_view kPriceChangeRefused =
    "La modification des prix est réservée à l'administrateur ou aux utilisateurs disposant de "
    "l'autorisation déléguée.";
inline constexpr std::string_view kRestoreNegative = "Veuillez entrer une quantité positive";
inline constexpr std::string_view kRestoreAboveStock =
    "Veuillez entrer une quantité inférieure ou égale à la quantité disponible";
inline constexpr std::string_view kOpeningStock = "Stock initial";
inline constexpr std::string_view kFormQuantityChange = "Modification de la fiche produit";
inline constexpr std::string_view kRestoreChange = "Restauration depuis la corbeille";
// {} is the current stock.
inline constexpr std::string_view kStockMovedMeanwhile =
    "Le stock de ce produit a changé pendant la modification (stock actuel : {}). Rechargez la "
    "fiche avant de modifier la quantité.";
}  // namespace texts

struct SavedProduct {
  ProductRow product;
  bool replayed = false;  // an offline creation sent again: nothing was created
};

struct ProductDetail {
  ProductRow product;
  std::vector<MovementRow> movements;
};

struct BranchAvailability {
  std::string nom;  // the product's name in the current shop
  std::vector<BranchShop> shops;
};

// Products of one shop: the catalogue, the form's creation and update, the trash.
class ProductService {
 public:
  ProductService(db::Database& db, std::shared_ptr<const PictureStore> pictures)
      : db_(db), pictures_(std::move(pictures)) {}

  const PictureStore& pictures() const { return *pictures_; }

  // Inside one read snapshot: tells `start` how many products there are, then runs `visit`
  // on each of them.
  void scan(std::int64_t boutique_id, ProductState state,
            const std::function<void(std::size_t)>& start,
            const std::function<void(const ProductRow&)>& visit);
  ProductDetail detail(std::int64_t boutique_id, std::int64_t id);

  SavedProduct create(const domain::AuthContext& caller, std::int64_t boutique_id,
                      const ProductInput& input);
  ProductRow update(const domain::AuthContext& caller, std::int64_t boutique_id, std::int64_t id,
                    const ProductInput& input);
  void trash(std::int64_t boutique_id, std::int64_t id);
  // `quantite` in thousandths: the stock the product comes back with, between 0 and the
  // stock it had in the trash.
  ProductRow restore(const domain::AuthContext& caller, std::int64_t boutique_id, std::int64_t id,
                     std::int64_t quantite);

  BranchAvailability branches(std::int64_t boutique_id, std::int64_t id);
  std::vector<TopSeller> top_sellers(std::int64_t boutique_id, std::size_t limit);

 private:
  // The uploaded picture with the name it will be saved under; none without upload.
  static std::optional<NewPicture> new_picture(const ProductInput& input);

  db::Database& db_;
  std::shared_ptr<const PictureStore> pictures_;
};

}  // namespace tobaro::catalog
