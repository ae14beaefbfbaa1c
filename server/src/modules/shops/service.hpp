#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/database.hpp"
#include "domain/caller.hpp"
#include "modules/natures/repository.hpp"
#include "modules/shops/repository.hpp"

namespace tobaro::shops {

using ShopWithNature = std::pair<Shop, std::optional<natures::Nature>>;

namespace texts {
inline constexpr std::string_view kNotFound = "Boutique introuvable.";
inline constexpr std::string_view kNatureInvalid =
    "La nature choisie n'existe pas ou n'est pas active.";
}  // namespace texts

// Shops as their users see them: the owner every shop of its account, everyone else its own.
class ShopService {
 public:
  explicit ShopService(db::Database& db) : db_(db) {}

  std::vector<ShopWithNature> list(const domain::AuthContext& caller);
  // 404 for a shop the caller may not reach, as for one that does not exist.
  ShopWithNature get(const domain::AuthContext& caller, std::int64_t id);

 private:
  db::Database& db_;
};

struct ShopDraft {
  std::string nom;
  std::int64_t nature_id = 0;
  bool is_parent = false;
};

// Validates and creates a shop of `account_id` with its current fiscal year, inside the
// caller's transaction. Throws 422 with `errors` on `nom` and `nature_id`.
std::int64_t create_shop(db::Connection& c, std::int64_t account_id, const ShopDraft& draft);

// The checks of create_shop, for callers that gather errors of several records first.
// Records messages into `errors` (field → [messages]) under the given field names.
void validate_shop(db::Connection& c, std::int64_t account_id, const ShopDraft& draft,
                   domain::Json& errors, std::string_view nom_field = "nom",
                   std::string_view nature_field = "nature_id");

}  // namespace tobaro::shops
