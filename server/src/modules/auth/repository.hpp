#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "domain/caller.hpp"

namespace tobaro::auth {

// State of a shop as the access checks need it.
struct ShopState {
  std::int64_t id = 0;
  std::int64_t account_id = 0;
  bool is_active = true;
  bool deleted = false;
};

// Everything one request's access check needs, read in one statement: the token, its user,
// the user's own shop and the shop the request names.
struct Session {
  std::int64_t token_id = 0;
  std::int64_t last_used_at = 0;
  std::int64_t created_at = 0;  // Unix seconds
  std::int64_t user_id = 0;
  std::int64_t account_id = 0;
  domain::Role role = domain::Role::vendeur;
  bool is_active = true;
  std::optional<std::int64_t> own_boutique_id;
  std::vector<domain::Permission> permissions;
  std::optional<ShopState> own_shop;
  std::optional<ShopState> named_shop;
};

// A live token of a live user, by digest. `named_shop_id` is looked up alongside.
std::optional<Session> find_session(db::Connection& c, std::string_view digest,
                                    std::optional<std::int64_t> named_shop_id);
std::int64_t insert_token(db::Connection& c, std::int64_t user_id, std::string_view digest,
                          std::optional<std::string> platform, std::int64_t now);
void touch_token(db::Connection& c, std::int64_t token_id, std::int64_t now);
void revoke_token(db::Connection& c, std::int64_t token_id);

}  // namespace tobaro::auth
