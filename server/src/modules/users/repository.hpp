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
};

// What an administrator's edit writes over a user; the password hash only when it changes.
struct UserChanges {
  std::string name;
  std::string email;  // normalised
  domain::Role role = domain::Role::vendeur;
  std::optional<std::int64_t> boutique_id;
  std::vector<domain::Permission> permissions;
  std::optional<std::string> password_hash;
};

// Live (not deleted) users only.
std::optional<User> find_by_id(db::Connection& c, std::int64_t id);
std::optional<User> find_by_email(db::Connection& c, std::string_view normalised_email);
// Whether a live user other than `except_id` signs in with this e-mail.
bool email_taken(db::Connection& c, std::string_view normalised_email,
                 std::optional<std::int64_t> except_id = std::nullopt);
bool owner_exists(db::Connection& c);
// The account that holds a new owner's shops and staff.
std::int64_t insert_account(db::Connection& c, const std::string& name);
std::optional<User> find_owner_by_email(db::Connection& c, std::string_view normalised_email);
std::int64_t insert(db::Connection& c, const NewUser& user);

// Live users of an account, or of one shop, by id.
std::vector<User> list_for_account(db::Connection& c, std::int64_t account_id);
std::vector<User> list_for_shop(db::Connection& c, std::int64_t boutique_id);

void update(db::Connection& c, std::int64_t id, const UserChanges& changes);
void set_active(db::Connection& c, std::int64_t id, bool active);
void update_profile(db::Connection& c, std::int64_t id, const std::string& name,
                    const std::string& normalised_email,
                    const std::optional<std::string>& password_hash);
// The row stays, so past sales and payments keep their author's name; the e-mail is free
// again for a new account.
void soft_delete(db::Connection& c, std::int64_t id);

// Ends the user's open sessions, all of them or all but `keep_token_id`: their next call
// answers 401.
void revoke_sessions(db::Connection& c, std::int64_t user_id,
                     std::optional<std::int64_t> keep_token_id = std::nullopt);

}  // namespace tobaro::users
