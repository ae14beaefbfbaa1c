/*
 * Reads and writes user rows, the account rows that hold them, and their access tokens, all
 * through a db::Connection. Every user read builds its SQL with select_users() and decodes rows
 * with read_row(), so the column order lives in one place. Each user query except insert() only
 * sees rows whose deleted_at is NULL, so soft-deleted users are invisible to lookups and updates.
 * Writes stamp updated_at and deleted_at as UTC ISO-8601 text with fractional seconds.
 */
#include "modules/users/repository.hpp"

#include <algorithm>
#include <string>

namespace tobaro::users {
namespace {

// Every read of a user starts with these columns, in the order read_row() expects.
std::string select_users(std::string_view condition) {
  // The condition is appended as-is after WHERE, so callers pass fixed SQL text with ?N
  // placeholders, and may add an ORDER BY clause after the filter.
  return std::string(
             "SELECT id, account_id, name, email, password_hash, role, boutique_id, can_reappro, "
             "can_change_prices, can_view_ca, can_view_margins, is_active, telephone, created_at "
             "FROM users WHERE ") +
         std::string(condition);
}

// Decodes by column position. The indexes used here must follow the SELECT list in select_users():
// 0 to 6 are scalar fields, 7 to 10 are the four permission flags, and 11 to 13 come after them.
User read_row(const db::Statement& s) {
  User u;
  u.id = s.int64(0);
  u.account_id = s.int64(1);
  u.name = s.text(2);
  u.email = s.text(3);
  u.password_hash = s.text(4);
  // A stored role that parse_role() does not recognise reads as vendeur instead of failing the
  // read.
  u.role = domain::parse_role(s.text(5)).value_or(domain::Role::vendeur);
  // A NULL boutique_id leaves the optional empty, which is how the owner's row reads.
  if (!s.is_null(6)) u.boutique_id = s.int64(6);
  // The flags in columns 7 to 10 are walked in kAllPermissions order, so that order must match the
  // column order here and in insert() and update(). Any nonzero value counts as granted.
  int column = 7;
  for (domain::Permission p : domain::kAllPermissions) {
    if (s.int64(column++) != 0) u.permissions.push_back(p);
  }
  u.is_active = s.int64(11) != 0;
  u.telephone = s.optional_text(12);
  u.created_at = s.text(13);
  return u;
}

// Only the first row is decoded; further rows are not stepped. No row gives nullopt.
std::optional<User> read_one(db::Statement& s) {
  if (!s.step()) return std::nullopt;
  return read_row(s);
}

std::vector<User> read_all(db::Statement& s) {
  std::vector<User> users;
  while (s.step()) users.push_back(read_row(s));
  return users;
}

// Maps membership to the 1 or 0 stored in the integer flag columns; duplicates in the list still
// give 1.
int grants(const std::vector<domain::Permission>& list, domain::Permission p) {
  return std::find(list.begin(), list.end(), p) != list.end() ? 1 : 0;
}

}  // namespace

// E-mails are stored normalised; comparing lower(email) lets the unique index, which is on
// lower(email), serve the lookup.
std::optional<User> find_by_id(db::Connection& c, std::int64_t id) {
  // The SQL string is built once, on the first call, and the connection's cached statement is
  // reused on later calls.
  static const std::string query = select_users("id = ?1 AND deleted_at IS NULL");
  auto s = c.cached(query);
  s->bind(1, id);
  return read_one(*s);
}

std::optional<User> find_by_email(db::Connection& c, std::string_view normalised_email) {
  static const std::string query = select_users("lower(email) = ?1 AND deleted_at IS NULL");
  auto s = c.cached(query);
  s->bind(1, normalised_email);
  return read_one(*s);
}

bool email_taken(db::Connection& c, std::string_view normalised_email,
                 std::optional<std::int64_t> except_id) {
  // When ?2 is NULL the CAST(...) IS NULL test is true, so no id is excluded and any live user
  // with this e-mail counts; otherwise that one id is skipped, so a user keeping its own address
  // is not reported as a clash.
  auto s = c.cached(
      "SELECT 1 FROM users WHERE lower(email) = ?1 AND deleted_at IS NULL "
      "AND (CAST(?2 AS INTEGER) IS NULL OR id <> ?2)");
  s->bind(1, normalised_email).bind(2, except_id);
  return s->step();
}

std::int64_t insert_account(db::Connection& c, const std::string& name) {
  auto s = c.prepare("INSERT INTO accounts (name) VALUES (?1)");
  s.bind(1, name).run();
  // The id of the row just inserted on this connection.
  return c.last_insert_rowid();
}

bool owner_exists(db::Connection& c) {
  // Looks for any live admin in the whole table, not within one account.
  auto s = c.prepare("SELECT 1 FROM users WHERE role = 'admin' AND deleted_at IS NULL LIMIT 1");
  return s.step();
}

std::optional<User> find_owner_by_email(db::Connection& c, std::string_view normalised_email) {
  static const std::string query =
      select_users("lower(email) = ?1 AND role = 'admin' AND deleted_at IS NULL");
  auto s = c.cached(query);
  s->bind(1, normalised_email);
  return read_one(*s);
}

std::int64_t insert(db::Connection& c, const NewUser& u) {
  // Columns 7 to 10 take one flag per entry of kAllPermissions, in its order.
  auto s = c.cached(
      "INSERT INTO users (account_id, name, email, password_hash, role, boutique_id, "
      "can_reappro, can_change_prices, can_view_ca, can_view_margins, telephone) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
  s->bind(1, u.account_id).bind(2, u.name).bind(3, u.email).bind(4, u.password_hash);
  s->bind(5, domain::to_string(u.role));
  s->bind(6, u.boutique_id);
  int column = 7;
  for (domain::Permission p : domain::kAllPermissions) s->bind(column++, grants(u.permissions, p));
  s->bind(11, u.telephone);
  s->run();
  return c.last_insert_rowid();
}

std::vector<User> list_for_account(db::Connection& c, std::int64_t account_id) {
  static const std::string query =
      select_users("account_id = ?1 AND deleted_at IS NULL ORDER BY id");
  auto s = c.cached(query);
  s->bind(1, account_id);
  return read_all(*s);
}

std::vector<User> list_for_shop(db::Connection& c, std::int64_t boutique_id) {
  static const std::string query =
      select_users("boutique_id = ?1 AND deleted_at IS NULL ORDER BY id");
  auto s = c.cached(query);
  s->bind(1, boutique_id);
  return read_all(*s);
}

void update(db::Connection& c, std::int64_t id, const UserChanges& u) {
  // A NULL ?10 makes COALESCE keep the stored hash, so the password only changes when a new hash
  // is given. A deleted or unknown id updates nothing and raises no error.
  auto s = c.cached(
      "UPDATE users SET name = ?2, email = ?3, role = ?4, boutique_id = ?5, can_reappro = ?6, "
      "can_change_prices = ?7, can_view_ca = ?8, can_view_margins = ?9, "
      "password_hash = COALESCE(?10, password_hash), "
      "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
      "WHERE id = ?1 AND deleted_at IS NULL");
  s->bind(1, id).bind(2, u.name).bind(3, u.email).bind(4, domain::to_string(u.role));
  s->bind(5, u.boutique_id);
  int column = 6;
  for (domain::Permission p : domain::kAllPermissions) s->bind(column++, grants(u.permissions, p));
  s->bind(10, u.password_hash);
  s->run();
}

void set_active(db::Connection& c, std::int64_t id, bool active) {
  auto s = c.cached(
      "UPDATE users SET is_active = ?2, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
      "WHERE id = ?1 AND deleted_at IS NULL");
  // The flag is stored as the integer 1 or 0 that read_row() tests for nonzero.
  s->bind(1, id).bind(2, active ? 1 : 0);
  s->run();
}

void update_profile(db::Connection& c, std::int64_t id, const std::string& name,
                    const std::string& normalised_email,
                    const std::optional<std::string>& password_hash) {
  // As in update(), a NULL ?4 keeps the stored password hash.
  auto s = c.cached(
      "UPDATE users SET name = ?2, email = ?3, password_hash = COALESCE(?4, password_hash), "
      "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
      "WHERE id = ?1 AND deleted_at IS NULL");
  s->bind(1, id).bind(2, name).bind(3, normalised_email).bind(4, password_hash);
  s->run();
}

void soft_delete(db::Connection& c, std::int64_t id) {
  // Only a live row matches, so deleting twice keeps the first deleted_at.
  auto s = c.cached(
      "UPDATE users SET deleted_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), "
      "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
      "WHERE id = ?1 AND deleted_at IS NULL");
  s->bind(1, id).run();
}

void revoke_sessions(db::Connection& c, std::int64_t user_id,
                     std::optional<std::int64_t> keep_token_id) {
  // Tokens already revoked keep their first revoked_at. A NULL ?2 revokes every open token of the
  // user; otherwise that one token id stays open.
  auto s = c.cached(
      "UPDATE access_tokens SET revoked_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
      "WHERE user_id = ?1 AND revoked_at IS NULL AND (CAST(?2 AS INTEGER) IS NULL OR id <> ?2)");
  s->bind(1, user_id).bind(2, keep_token_id);
  s->run();
}

}  // namespace tobaro::users
