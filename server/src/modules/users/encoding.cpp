#include "modules/users/encoding.hpp"

#include <algorithm>

namespace tobaro::users {

http::Json permissions_json(http::Role role, const std::vector<http::Permission>& granted) {
  http::Json json = http::Json::object();
  for (http::Permission p : http::kAllPermissions) {
    json[std::string(http::to_string(p))] =
        role == http::Role::admin || std::find(granted.begin(), granted.end(), p) != granted.end();
  }
  return json;
}

http::Json to_json(const User& u) {
  http::Json json = http::Json::object();
  json["id"] = u.id;
  json["name"] = u.name;
  json["email"] = u.email;
  json["role"] = http::to_string(u.role);
  json["boutique_id"] = u.boutique_id ? http::Json(*u.boutique_id) : http::Json(nullptr);
  json["permissions"] = permissions_json(u.role, u.permissions);
  json["is_active"] = u.is_active;
  json["telephone"] = u.telephone ? http::Json(*u.telephone) : http::Json(nullptr);
  json["created_at"] = u.created_at;
  return json;
}

}  // namespace tobaro::users
