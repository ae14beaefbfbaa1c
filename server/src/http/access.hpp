#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tobaro::http {

struct Request;

enum class Role { admin, admin1, gestionnaire, comptable, vendeur };
enum class Permission { can_reappro, can_change_prices, can_view_ca, can_view_margins };

std::string_view to_string(Role role);
std::string_view to_string(Permission permission);

// Whether a route works on one shop's data.
enum class ShopScope {
  none,      // account-level: the current shop is ignored
  optional,  // uses the current shop when there is one
  required,  // refused without a current shop
};

// What a route demands of the caller. Each module declares it beside the route, so the whole
// rule set reads as one table per module. Routes are closed unless declared public.
struct RouteAccess {
  bool is_public = false;
  std::vector<Role> roles;               // empty: any signed-in user
  std::optional<Permission> permission;  // on top of the role
  ShopScope shop = ShopScope::optional;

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
};

// Who is calling, once the bearer token has been checked.
struct AuthContext {
  std::int64_t user_id = 0;
  Role role = Role::vendeur;
  std::vector<Permission> permissions;
  std::optional<std::int64_t> own_boutique_id;

  bool has(Permission p) const;
};

// Runs before every route that is not public. It authenticates the request, fills
// `Request::auth` and `Request::boutique_id`, and throws ApiError (401/403/400) to refuse.
using AccessGuard = std::function<void(Request&, const RouteAccess&)>;

// Used until authentication exists: every non-public route answers 401.
void deny_all_guard(Request& request, const RouteAccess& access);

}  // namespace tobaro::http
