#include "modules/shops/service.hpp"

#include <fmt/format.h>

#include "domain/refusal.hpp"
#include "domain/text.hpp"
#include "modules/catalog/category_repository.hpp"
#include "modules/fiscal_years/service.hpp"
#include "modules/shops/logo.hpp"
#include "modules/users/email.hpp"

namespace tobaro::shops {
namespace {

constexpr int kTopProducts = 5;

std::optional<natures::Nature> nature_of(db::Connection& c, const Shop& shop) {
  return natures::find_by_id(c, shop.nature_id);
}

void add_error(domain::Json& errors, const FieldNames& names, std::string_view field,
               std::string_view message) {
  const std::string key = fmt::format("{}{}", names.prefix, field);
  if (!errors.contains(key)) errors[key] = domain::Json::array();
  errors[key].push_back(message);
}

// A refusal with one cause: the message says it all, no field to point at.
domain::Refusal refusal(std::string_view text) { return domain::Refusal(422, std::string(text)); }

bool hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "#" and three or six hexadecimal digits, as colour pickers and CSS write them.
bool colour_code(std::string_view text) {
  if ((text.size() != 4 && text.size() != 7) || text[0] != '#') return false;
  for (char c : text.substr(1)) {
    if (!hex_digit(c)) return false;
  }
  return true;
}

// The shop as the account's owner reaches it: 404 when it is not one of its live shops.
Shop owned_shop(db::Connection& c, const domain::AuthContext& caller, std::int64_t id) {
  auto shop = find(c, id);
  if (!shop || shop->account_id != caller.account_id) throw domain::not_found(texts::kNotFound);
  return std::move(*shop);
}

// The shop as someone who administers it reaches it: the owner any shop of the account, an
// `admin1` its own shop only.
Shop administered_shop(db::Connection& c, const domain::AuthContext& caller, std::int64_t id) {
  Shop shop = owned_shop(c, caller, id);
  if (caller.is_owner()) return shop;
  if (caller.role == domain::Role::admin1 && caller.own_boutique_id == id) return shop;
  if (caller.role == domain::Role::admin1) throw domain::forbidden(texts::kForeignShop);
  throw domain::forbidden(texts::kRoleRefused);
}

ShopDraft draft_of(const Shop& shop) {
  return ShopDraft{.nom = shop.nom,
                   .nature_id = shop.nature_id,
                   .is_parent = shop.is_parent,
                   .profile = static_cast<const ShopProfile&>(shop)};
}

// Validates, throwing 422 with every message, and stores the logo under the type it holds.
ShopDraft checked(db::Connection& c, std::int64_t account_id, ShopDraft draft, bool check_nature) {
  domain::Json errors = domain::Json::object();
  validate_shop(c, account_id, draft, errors, {}, check_nature);
  if (!errors.empty()) throw domain::unprocessable(errors);
  draft.profile.logo = check_logo(draft.profile.logo).data_address;
  return draft;
}

ShopWithNature with_nature(db::Connection& c, std::int64_t id) {
  auto shop = find(c, id);
  if (!shop) throw domain::not_found(texts::kNotFound);
  auto nature = nature_of(c, *shop);
  return ShopWithNature(std::move(*shop), std::move(nature));
}

}  // namespace

ShopDraft apply(ShopDraft draft, const ShopInput& in) {
  ShopProfile& p = draft.profile;
  if (in.nom) draft.nom = *in.nom;
  if (in.nature_id) draft.nature_id = *in.nature_id;
  for (const auto& [value, field] : {std::pair{&in.adresse, &p.adresse},
                                     {&in.telephone, &p.telephone},
                                     {&in.email, &p.email},
                                     {&in.logo, &p.logo},
                                     {&in.format_facture, &p.format_facture},
                                     {&in.devise, &p.devise},
                                     {&in.couleur_principale, &p.couleur_principale},
                                     {&in.couleur_secondaire, &p.couleur_secondaire},
                                     {&in.description_facture, &p.description_facture},
                                     {&in.description_bordereau, &p.description_bordereau},
                                     {&in.description_recu, &p.description_recu},
                                     {&in.footer_facture, &p.footer_facture},
                                     {&in.footer_bordereau, &p.footer_bordereau},
                                     {&in.footer_recu, &p.footer_recu}}) {
    if (*value) *field = **value;
  }
  return draft;
}

void require_owner(const domain::AuthContext& caller) {
  if (!caller.is_owner()) throw domain::forbidden(texts::kRoleRefused);
}

std::vector<ShopWithNature> ShopService::list(const domain::AuthContext& caller) {
  return db_.read([&](db::Connection& c) {
    std::vector<ShopWithNature> result;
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
    const bool reachable = shop && (caller.is_owner() ? shop->account_id == caller.account_id
                                                      : caller.own_boutique_id == id);
    if (!reachable) throw domain::not_found(texts::kNotFound);
    auto nature = nature_of(c, *shop);
    return ShopWithNature(std::move(*shop), std::move(nature));
  });
}

ShopWithNature ShopService::create(const domain::AuthContext& caller, const ShopInput& input) {
  require_owner(caller);
  return db_.write([&](db::Connection& c) {
    const std::int64_t id = create_shop(c, caller.account_id, apply(ShopDraft{}, input));
    return with_nature(c, id);
  });
}

ShopWithNature ShopService::update(const domain::AuthContext& caller, std::int64_t id,
                                   const ShopInput& input) {
  return db_.write([&](db::Connection& c) {
    const Shop shop = administered_shop(c, caller, id);
    const bool nature_changes = input.nature_id && *input.nature_id != shop.nature_id;
    const ShopDraft draft =
        checked(c, shop.account_id, apply(draft_of(shop), input), nature_changes);
    shops::update(c, id, draft.nature_id, draft.nom, draft.profile);
    return with_nature(c, id);
  });
}

void ShopService::remove(const domain::AuthContext& caller, std::int64_t id,
                         std::optional<std::int64_t> current) {
  require_owner(caller);
  db_.write([&](db::Connection& c) {
    const Shop shop = owned_shop(c, caller, id);
    if (current == id) throw refusal(texts::kDeleteCurrent);
    if (count_other_open(c, shop.account_id, id) == 0) {
      throw refusal(texts::kDeleteLast);
    }
    // Customers' debts are followed from the shop's credit files: they would vanish with it.
    if (count_open_credits(c, id) > 0) throw refusal(texts::kDeleteOpenCredits);
    soft_delete(c, id);
  });
}

ShopWithNature ShopService::toggle_status(const domain::AuthContext& caller, std::int64_t id,
                                          std::optional<std::int64_t> current) {
  require_owner(caller);
  return db_.write([&](db::Connection& c) {
    const Shop shop = owned_shop(c, caller, id);
    if (shop.is_active) {
      // The owner would be signed out of the shop it is working in.
      if (current == id) throw refusal(texts::kBlockCurrent);
      if (count_other_open(c, shop.account_id, id) == 0) {
        throw refusal(texts::kBlockLast);
      }
    }
    set_active(c, id, !shop.is_active);
    return with_nature(c, id);
  });
}

ShopStats ShopService::stats(const domain::AuthContext& caller, std::int64_t id) {
  return db_.read([&](db::Connection& c) {
    ShopStats stats;
    stats.shop = administered_shop(c, caller, id);
    stats.sales = sales_figures(c, id);
    stats.users_count = users_count(c, id);
    stats.top_products = top_products(c, id, kTopProducts);
    return stats;
  });
}

std::vector<NetworkRow> ShopService::network_report(const domain::AuthContext& caller) {
  require_owner(caller);
  return db_.read([&](db::Connection& c) {
    std::vector<NetworkRow> rows;
    for (Shop& shop : list_for_account(c, caller.account_id)) {
      NetworkRow row;
      row.nature = nature_of(c, shop);
      row.sales = sales_figures(c, shop.id);
      row.users_count = users_count(c, shop.id);
      row.shop = std::move(shop);
      rows.push_back(std::move(row));
    }
    return rows;
  });
}

void validate_shop(db::Connection& c, std::int64_t account_id, const ShopDraft& draft,
                   domain::Json& errors, const FieldNames& names, bool check_nature) {
  const ShopProfile& p = draft.profile;
  const std::size_t length = domain::utf8_length(draft.nom);
  if (length < 2) {
    add_error(errors, names, "nom", "Le nom de la boutique doit contenir au moins 2 caractères.");
  } else if (length > 255) {
    add_error(errors, names, "nom", "Le nom de la boutique ne doit pas dépasser 255 caractères.");
  }
  if (check_nature) {
    const auto nature = natures::find_by_id(c, draft.nature_id);
    const bool usable =
        nature && nature->is_active && (!nature->account_id || *nature->account_id == account_id);
    if (!usable) add_error(errors, names, names.nature, texts::kNatureInvalid);
  }
  if (!p.email.empty() && !users::plausible_email(p.email)) {
    add_error(errors, names, "email", "L'adresse email de la boutique n'est pas valide.");
  }
  if (p.format_facture != "80mm" && p.format_facture != "A4" && p.format_facture != "A5") {
    add_error(errors, names, "format_facture", "Le format d'impression doit être 80mm, A4 ou A5.");
  }
  if (p.devise.empty()) add_error(errors, names, "devise", "La devise est obligatoire.");
  if (!colour_code(p.couleur_principale)) {
    add_error(errors, names, "couleur_principale",
              "La couleur principale doit être un code couleur (#rgb ou #rrggbb).");
  }
  if (!colour_code(p.couleur_secondaire)) {
    add_error(errors, names, "couleur_secondaire",
              "La couleur secondaire doit être un code couleur (#rgb ou #rrggbb).");
  }
  switch (check_logo(p.logo).problem) {
    case LogoProblem::none:
      break;
    case LogoProblem::not_a_picture:
      add_error(errors, names, "logo", "Le logo doit être une image PNG, JPEG ou WebP.");
      break;
    case LogoProblem::too_large:
      add_error(errors, names, "logo", "L'image du logo ne doit pas dépasser 2 Mo.");
      break;
  }
}

std::int64_t create_shop(db::Connection& c, std::int64_t account_id, const ShopDraft& input) {
  const ShopDraft draft = checked(c, account_id, input, /*check_nature=*/true);
  const std::int64_t id = insert(c, NewShop{.account_id = account_id,
                                            .nature_id = draft.nature_id,
                                            .nom = draft.nom,
                                            .is_parent = draft.is_parent,
                                            .profile = draft.profile});
  fiscal_years::ensure_current_year(c, id);
  catalog::ensure_general_category(c, id);
  return id;
}

}  // namespace tobaro::shops
