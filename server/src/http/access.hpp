#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/caller.hpp"

namespace tobaro::http {

struct Request;

using domain::AuthContext;
using domain::kAllPermissions;
using domain::parse_permission;
using domain::parse_role;
using domain::Permission;
using domain::Role;
using domain::role_allows;
using domain::to_string;

// Whether a route works on one shop's data.
enum class ShopScope {
  none,      // account-level: the current shop is ignored
  optional,  // uses the current shop when there is one
  required,  // refused without a current shop
};

// What a route demands of the caller. The rows live in one table (app/route_access_table.cpp).
// Routes are closed unless declared public.
struct RouteAccess {
  bool is_public = false;
  std::vector<Role> roles;               // empty: any signed-in user
  std::optional<Permission> permission;  // on top of the role
  ShopScope shop = ShopScope::optional;
  // Reachable by a deactivated account or from a blocked shop: the status checks, which
  // must tell the interface why the session ends, and logout.
  bool allow_disabled = false;

  static RouteAccess public_route() {
    return RouteAccess{.is_public = true, .shop = ShopScope::none};
  }
  static RouteAccess signed_in() { return RouteAccess{}; }
  static RouteAccess roles_only(std::initializer_list<Role> allowed) {
    return RouteAccess{.roles = allowed};
  }
  RouteAccess with_permission(Permission p) const {
    RouteAccess copy = *this;
    copy.permission = p;
    return copy;
  }
  RouteAccess with_shop(ShopScope scope) const {
    RouteAccess copy = *this;
    copy.shop = scope;
    return copy;
  }
  RouteAccess allowing_disabled() const {
    RouteAccess copy = *this;
    copy.allow_disabled = true;
    return copy;
  }
};

// Runs before every route that is not public. It authenticates the request, fills
// `Request::auth` and `Request::boutique_id`, and throws ApiError (401/403/400) to refuse.
using AccessGuard = std::function<void(Request&, const RouteAccess&)>;

// Used until authentication exists: every non-public route answers 401.
void deny_all_guard(Request& request, const RouteAccess& access);

}  // namespace tobaro::http
