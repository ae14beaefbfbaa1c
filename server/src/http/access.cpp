#include "http/access.hpp"

#include <algorithm>

#include "http/errors.hpp"

namespace tobaro::http {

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

bool AuthContext::has(Permission p) const {
  return std::find(permissions.begin(), permissions.end(), p) != permissions.end();
}

void deny_all_guard(Request&, const RouteAccess&) { throw unauthorized(); }

}  // namespace tobaro::http
