/*
 * Converts roles and permissions to and from their stored names and answers the access checks. The
 * parsers walk the enumerators and compare each with to_string, so each name is written once.
 * Roles match regardless of ASCII case, while permissions must match exactly. has gives admin
 * every permission, and role_allows also lets admin1 past any list.
 */
#include "domain/caller.hpp"

#include <algorithm>

namespace tobaro::domain {

namespace {

// Lowers only A–Z, so other bytes, including UTF-8, must match exactly. Lengths are compared
// first, so std::equal never reads past b.
bool iequals_ascii(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string_view to_string(Role role) {
  switch (role) {
    case Role::admin:
      return "admin";
    case Role::admin1:
      return "admin1";
    case Role::gestionnaire:
      return "gestionnaire";
    case Role::comptable:
      return "comptable";
    case Role::vendeur:
      return "vendeur";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

std::string_view to_string(Permission permission) {
  switch (permission) {
    case Permission::can_reappro:
      return "can_reappro";
    case Permission::can_change_prices:
      return "can_change_prices";
    case Permission::can_view_ca:
      return "can_view_ca";
    case Permission::can_view_margins:
      return "can_view_margins";
  }
  return "";
}

// For example, "Admin1" and "ADMIN1" both give admin1.
std::optional<Role> parse_role(std::string_view text) {
  for (Role role :
       {Role::admin, Role::admin1, Role::gestionnaire, Role::comptable, Role::vendeur}) {
    if (iequals_ascii(text, to_string(role))) return role;
  }
  return std::nullopt;
}

std::optional<Permission> parse_permission(std::string_view text) {
  for (Permission permission : kAllPermissions) {
    // The comparison is exact: "CAN_REAPPRO" gives nullopt.
    if (text == to_string(permission)) return permission;
  }
  return std::nullopt;
}

bool AuthContext::has(Permission p) const {
  // Only admin skips the list; admin1 needs its granted keys like anyone else.
  if (role == Role::admin) return true;
  return std::find(permissions.begin(), permissions.end(), p) != permissions.end();
}

bool role_allows(Role role, const std::vector<Role>& allowed) {
  if (allowed.empty() || role == Role::admin || role == Role::admin1) return true;
  return std::find(allowed.begin(), allowed.end(), role) != allowed.end();
}

}  // namespace tobaro::domain
