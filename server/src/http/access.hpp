#pragma once

#include <array>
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

inline constexpr std::array kAllPermissions{Permission::can_reappro, Permission::can_change_prices,
                                            Permission::can_view_ca, Permission::can_view_margins};

std::string_view to_string(Role role);
std::string_view to_string(Permission permission);
// Roles compare without case, as the interface compares them.
std::optional<Role> parse_role(std::string_view text);
std::optional<Permission> parse_permission(std::string_view text);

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

// Who is calling, once the bearer token has been checked.
struct AuthContext {
  std::int64_t user_id = 0;
  Role role = Role::vendeur;
  std::vector<Permission> permissions;  // the keys stored as granted
  std::optional<std::int64_t> own_boutique_id;
  std::int64_t account_id = 0;
  std::int64_t token_id = 0;
  bool is_active = true;
  // Whether the shop the request is about (the one named by X-Boutique-Id when the caller
  // may reach it, else the caller's own) is open; true when there is none.
  bool shop_active = true;

  // The owner holds every permission; everyone else exactly the granted keys.
  bool has(Permission p) const;
  bool is_owner() const { return role == Role::admin; }
};

// The role check: `admin` and `admin1` pass whatever the list, anyone passes an empty list,
// every other role passes when listed.
bool role_allows(Role role, const std::vector<Role>& allowed);

// Runs before every route that is not public. It authenticates the request, fills
// `Request::auth` and `Request::boutique_id`, and throws ApiError (401/403/400) to refuse.
using AccessGuard = std::function<void(Request&, const RouteAccess&)>;

// Used until authentication exists: every non-public route answers 401.
void deny_all_guard(Request& request, const RouteAccess& access);

}  // namespace tobaro::http
