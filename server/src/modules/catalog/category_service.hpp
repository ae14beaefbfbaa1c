#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "modules/catalog/category_repository.hpp"

namespace tobaro::catalog {

namespace texts {
inline constexpr std::string_view kCategoryCreated = "Catégorie créée avec succès";
inline constexpr std::string_view kCategoryUpdated = "Catégorie mise à jour avec succès";
inline constexpr std::string_view kCategoryDeleted = "Catégorie supprimée avec succès";
inline constexpr std::string_view kCategoryNotFound = "Catégorie introuvable.";
inline constexpr std::string_view kCategoryNameTaken = "Une catégorie portant ce nom existe déjà.";
inline constexpr std::string_view kCategoryInUse =
    "Impossible de supprimer une catégorie contenant des produits.";
inline constexpr std::string_view kGeneralUndeletable =
    "La catégorie « Général » ne peut pas être supprimée.";
}  // namespace texts

struct CategoryDraft {
  std::string nom;
  std::string description;
  std::optional<std::string> offline_id;
};

struct CreatedCategory {
  Category category;
  bool replayed = false;  // an offline record sent again: nothing was created
};

// The categories ("rayons") of one shop.
class CategoryService {
 public:
  explicit CategoryService(db::Database& db) : db_(db) {}

  std::vector<Category> list(std::int64_t boutique_id);
  Category get(std::int64_t boutique_id, std::int64_t id);
  CreatedCategory create(std::int64_t boutique_id, const CategoryDraft& draft);
  Category update(std::int64_t boutique_id, std::int64_t id, const CategoryDraft& draft);
  void remove(std::int64_t boutique_id, std::int64_t id);

 private:
  db::Database& db_;
};

// The category a product is filed under: `requested` when it is a live category of the shop;
// otherwise (none, 1, unknown, another shop's, a temporary offline id) the shop's "Général".
std::int64_t resolve_category(db::Connection& c, std::int64_t boutique_id,
                              std::optional<std::int64_t> requested);

}  // namespace tobaro::catalog
