#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "domain/caller.hpp"

namespace tobaro::users {

struct User {
  std::int64_t id = 0;
  std::int64_t account_id = 0;
  std::string name;
  std::string email;
  std::string password_hash;
  domain::Role role = domain::Role::vendeur;
  std::optional<std::int64_t> boutique_id;
  std::vector<domain::Permission> permissions;  // granted keys
  bool is_active = true;
  std::optional<std::string> telephone;
  std::string created_at;
};

struct NewUser {
  std::int64_t account_id = 0;
  std::string name;
  std::string email;  // normalised
  std::string password_hash;
  domain::Role role = domain::Role::vendeur;
  std::optional<std::int64_t> boutique_id;
  std::vector<domain::Permission> permissions;
  std::optional<std::string> telephone;
};

// Live (not deleted) users only.
std::optional<User> find_by_id(db::Connection& c, std::int64_t id);
std::optional<User> find_by_email(db::Connection& c, std::string_view normalised_email);
bool email_taken(db::Connection& c, std::string_view normalised_email);
bool owner_exists(db::Connection& c);
// The account that holds a new owner's shops and staff.
std::int64_t insert_account(db::Connection& c, const std::string& name);
std::optional<User> find_owner_by_email(db::Connection& c, std::string_view normalised_email);
std::int64_t insert(db::Connection& c, const NewUser& user);

}  // namespace tobaro::users
