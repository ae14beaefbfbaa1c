#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "domain/json.hpp"

namespace tobaro::natures {

struct Nature {
  std::int64_t id = 0;
  std::optional<std::int64_t> account_id;  // none: built-in, shared by every account
  std::string name;
  std::string slug;
  std::string description;
  bool is_active = true;
  domain::Json config = domain::Json::object();
  bool is_builtin = false;
  std::string created_at;
  std::string updated_at;
};

struct NewNature {
  std::optional<std::int64_t> account_id;
  std::string name;
  std::string slug;
  std::string description;
  bool is_active = true;
  domain::Json config;
  bool is_builtin = false;
};

// Natures a user of `account_id` may see: the built-in ones and the account's own, by name.
std::vector<Nature> list_visible(db::Connection& c, std::int64_t account_id);
std::optional<Nature> find_visible(db::Connection& c, std::int64_t account_id, std::int64_t id);
std::optional<Nature> find_by_id(db::Connection& c, std::int64_t id);
std::optional<Nature> find_by_slug(db::Connection& c, std::string_view slug);
// Active built-in natures, default first: what a new owner may choose from.
std::vector<Nature> list_builtin_active(db::Connection& c);

bool slug_taken(db::Connection& c, std::string_view slug);
std::int64_t insert(db::Connection& c, const NewNature& nature);
// Inserts a built-in nature unless one with its slug exists (edits made since are kept).
void insert_builtin_if_missing(db::Connection& c, const NewNature& nature,
                               std::optional<std::int64_t> preferred_id);
void update(db::Connection& c, const Nature& nature);
void remove(db::Connection& c, std::int64_t id);
// Shops that reference the nature, deleted ones included (their records keep it).
std::int64_t count_shops_using(db::Connection& c, std::int64_t id);

}  // namespace tobaro::natures
