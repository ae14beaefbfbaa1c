#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::catalog {

inline constexpr std::string_view kGeneralCategory = "Général";

struct Category {
  std::int64_t id = 0;
  std::int64_t boutique_id = 0;
  std::string nom;
  std::string description;
  bool is_general = false;
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> deleted_at;
};

struct NewCategory {
  std::int64_t boutique_id = 0;
  std::string nom;
  std::string description;
  std::optional<std::string> offline_id;
};

// Live categories of a shop, newest first.
std::vector<Category> list_categories(db::Connection& c, std::int64_t boutique_id);
std::optional<Category> find_category(db::Connection& c, std::int64_t boutique_id, std::int64_t id);
// The category created from one offline record, even if deleted since.
std::optional<Category> find_category_by_offline_id(db::Connection& c, std::int64_t boutique_id,
                                                    std::string_view offline_id);
// A live category of the shop other than `except_id` whose name folds to `nom_cle`.
bool category_name_taken(db::Connection& c, std::int64_t boutique_id, std::string_view nom_cle,
                         std::int64_t except_id = 0);

std::int64_t insert_category(db::Connection& c, const NewCategory& category);
void update_category(db::Connection& c, std::int64_t id, std::string_view nom,
                     std::string_view description);
void delete_category(db::Connection& c, std::int64_t id);
// Products, live or in the trash, filed under the category.
std::int64_t count_category_products(db::Connection& c, std::int64_t id);

// The shop's "Général" category, created when missing. Runs in the caller's write
// transaction (shop creation; shops older than the catalogue have it from the migration).
std::int64_t ensure_general_category(db::Connection& c, std::int64_t boutique_id);

}  // namespace tobaro::catalog
