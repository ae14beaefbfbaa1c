#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "domain/refusal.hpp"
#include "http/access.hpp"
#include "modules/auth/repository.hpp"

namespace tobaro::auth {

namespace texts {
inline constexpr std::string_view kBadCredentials = "Information Invalide : Veuillez réessayer !";
inline constexpr std::string_view kDeactivated =
    "Votre compte a été désactivé. Veuillez contacter l'administrateur.";
inline constexpr std::string_view kShopBlocked =
    "Votre boutique a été bloquée. Veuillez contacter l'administrateur.";
using domain::texts::kRoleRefused;
inline constexpr std::string_view kPermissionRefused =
    "Accès refusé : Vous n'avez pas l'autorisation pour cette fonctionnalité.";
using domain::texts::kForeignShop;
inline constexpr std::string_view kInvalidShop = "Boutique invalide.";
inline constexpr std::string_view kNoShop = "Aucune boutique sélectionnée.";
}  // namespace texts

// The X-Boutique-Id header as received.
struct ShopHeader {
  bool present = false;
  std::optional<std::int64_t> id;  // absent while present: not a shop id

  static ShopHeader parse(std::optional<std::string_view> value);
};

struct AccessDecision {
  http::AuthContext auth;
  std::optional<std::int64_t> boutique_id;  // the shop the route works in
};

// Whether the owner of `session` may act in `shop`: the owner in every live shop of its
// account, everyone else only in its own live shop.
bool may_reach(const Session& session, const ShopState& shop);

// The access rules of one request, given what the database said about its token: account and
// shop status, role, permission and shop scope, in that order. Throws ApiError 400/403 to
// refuse; the caller has already refused unknown and expired tokens with 401.
AccessDecision decide_access(const Session& session, const http::RouteAccess& access,
                             const ShopHeader& header);

}  // namespace tobaro::auth
