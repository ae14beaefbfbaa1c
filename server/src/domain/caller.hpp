#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tobaro::domain {

enum class Role { admin, admin1, gestionnaire, comptable, vendeur };
enum class Permission { can_reappro, can_change_prices, can_view_ca, can_view_margins };

inline constexpr std::array kAllPermissions{Permission::can_reappro, Permission::can_change_prices,
                                            Permission::can_view_ca, Permission::can_view_margins};

std::string_view to_string(Role role);
std::string_view to_string(Permission permission);
// Roles compare without case, as the interface compares them.
std::optional<Role> parse_role(std::string_view text);
std::optional<Permission> parse_permission(std::string_view text);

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

}  // namespace tobaro::domain
