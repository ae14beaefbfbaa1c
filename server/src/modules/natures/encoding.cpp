/*
 * Turns a Nature into the JSON object an answer carries, one key per field under the same name.
 */
#include "modules/natures/encoding.hpp"

namespace tobaro::natures {

http::Json to_json(const Nature& n) {
  http::Json json = http::Json::object();
  json["id"] = n.id;
  json["name"] = n.name;
  json["slug"] = n.slug;
  json["description"] = n.description;
  json["is_active"] = n.is_active;
  // config goes out as stored; rows read from the database carry an object.
  json["config"] = n.config;
  json["is_builtin"] = n.is_builtin;
  json["created_at"] = n.created_at;
  json["updated_at"] = n.updated_at;
  return json;
}

}  // namespace tobaro::natures
