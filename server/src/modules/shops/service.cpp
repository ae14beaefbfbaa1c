/*
 * Implements shop reads scoped to the caller and the validation and creation of shops. Owners
 * reach every live shop of their account; other callers reach only the shop in `own_boutique_id`.
 * Each read runs inside `db_.read` and pairs a shop with its nature, which stays empty when the
 * nature cannot be found. create_shop validates first, throws 422 with all collected messages, and
 * only then inserts and gives the new shop its current fiscal year and its general category on the
 * same connection.
 */
#include "modules/shops/service.hpp"

#include "domain/refusal.hpp"
#include "domain/text.hpp"
#include "modules/catalog/category_repository.hpp"
#include "modules/fiscal_years/service.hpp"

namespace tobaro::shops {
namespace {

std::optional<natures::Nature> nature_of(db::Connection& c, const Shop& shop) {
  return natures::find_by_id(c, shop.nature_id);
}

// Creates the field's message array on its first message, so one field can gather several messages
// in order.
void add_error(domain::Json& errors, std::string_view field, std::string_view message) {
  const std::string key(field);
  if (!errors.contains(key)) errors[key] = domain::Json::array();
  errors[key].push_back(message);
}

}  // namespace

std::vector<ShopWithNature> ShopService::list(const domain::AuthContext& caller) {
  return db_.read([&](db::Connection& c) {
    std::vector<ShopWithNature> result;
    // A non-owner without an own shop, or whose shop is soft-deleted, gets an empty list rather
    // than an error.
    if (caller.is_owner()) {
      for (Shop& shop : list_for_account(c, caller.account_id)) {
        auto nature = nature_of(c, shop);
        result.emplace_back(std::move(shop), std::move(nature));
      }
    } else if (caller.own_boutique_id) {
      if (auto shop = find(c, *caller.own_boutique_id)) {
        auto nature = nature_of(c, *shop);
        result.emplace_back(std::move(*shop), std::move(nature));
      }
    }
    return result;
  });
}

ShopWithNature ShopService::get(const domain::AuthContext& caller, std::int64_t id) {
  return db_.read([&](db::Connection& c) {
    auto shop = find(c, id);
    // A missing shop and a shop of another account or not the caller's own both fail here, so the
    // caller cannot tell them apart.
    const bool reachable = shop && (caller.is_owner() ? shop->account_id == caller.account_id
                                                      : caller.own_boutique_id == id);
    if (!reachable) throw domain::not_found(texts::kNotFound);
    auto nature = nature_of(c, *shop);
    return ShopWithNature(std::move(*shop), std::move(nature));
  });
}

void validate_shop(db::Connection& c, std::int64_t account_id, const ShopDraft& draft,
                   domain::Json& errors, std::string_view nom_field,
                   std::string_view nature_field) {
  // Length is counted in UTF-8 characters, not bytes, so an accented name like "Café" counts as 4.
  const std::size_t length = domain::utf8_length(draft.nom);
  if (length < 2) {
    add_error(errors, nom_field, "Le nom de la boutique doit contenir au moins 2 caractères.");
  } else if (length > 255) {
    add_error(errors, nom_field, "Le nom de la boutique ne doit pas dépasser 255 caractères.");
  }
  const auto nature = natures::find_by_id(c, draft.nature_id);
  // A nature is usable when it exists, is active and is either shared (no account_id) or belongs
  // to this same account.
  const bool usable =
      nature && nature->is_active && (!nature->account_id || *nature->account_id == account_id);
  if (!usable) add_error(errors, nature_field, texts::kNatureInvalid);
}

std::int64_t create_shop(db::Connection& c, std::int64_t account_id, const ShopDraft& draft) {
  domain::Json errors = domain::Json::object();
  validate_shop(c, account_id, draft, errors);
  // Nothing is written when any check failed.
  if (!errors.empty()) throw domain::unprocessable(errors);
  const std::int64_t id = insert(c, NewShop{.account_id = account_id,
                                            .nature_id = draft.nature_id,
                                            .nom = draft.nom,
                                            .is_parent = draft.is_parent});
  // Both steps take the new id and run on the same connection as the insert.
  fiscal_years::ensure_current_year(c, id);
  catalog::ensure_general_category(c, id);
  return id;
}

}  // namespace tobaro::shops
