#include "modules/users/repository.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace tobaro::users {
namespace {

constexpr std::string_view kColumns =
    "id, account_id, name, email, password_hash, role, boutique_id, can_reappro, "
    "can_change_prices, can_view_ca, can_view_margins, is_active, telephone, created_at";

User read_row(const db::Statement& s) {
  User u;
  u.id = s.int64(0);
  u.account_id = s.int64(1);
  u.name = s.text(2);
  u.email = s.text(3);
  u.password_hash = s.text(4);
  u.role = domain::parse_role(s.text(5)).value_or(domain::Role::vendeur);
  if (!s.is_null(6)) u.boutique_id = s.int64(6);
  int column = 7;
  for (domain::Permission p : domain::kAllPermissions) {
    if (s.int64(column++) != 0) u.permissions.push_back(p);
  }
  u.is_active = s.int64(11) != 0;
  u.telephone = s.optional_text(12);
  u.created_at = s.text(13);
  return u;
}

std::optional<User> read_one(db::Statement& s) {
  if (!s.step()) return std::nullopt;
  return read_row(s);
}

bool grants(const std::vector<domain::Permission>& list, domain::Permission p) {
  return std::find(list.begin(), list.end(), p) != list.end();
}

}  // namespace

std::optional<User> find_by_id(db::Connection& c, std::int64_t id) {
  auto s =
      c.prepare(fmt::format("SELECT {} FROM users WHERE id = ?1 AND deleted_at IS NULL", kColumns));
  s.bind(1, id);
  return read_one(s);
}

std::optional<User> find_by_email(db::Connection& c, std::string_view normalised_email) {
  auto s = c.prepare(
      fmt::format("SELECT {} FROM users WHERE email = ?1 AND deleted_at IS NULL", kColumns));
  s.bind(1, normalised_email);
  return read_one(s);
}

bool email_taken(db::Connection& c, std::string_view normalised_email) {
  auto s = c.prepare("SELECT 1 FROM users WHERE email = ?1 AND deleted_at IS NULL");
  s.bind(1, normalised_email);
  return s.step();
}

std::int64_t insert_account(db::Connection& c, const std::string& name) {
  auto s = c.prepare("INSERT INTO accounts (name) VALUES (?1)");
  s.bind(1, name).run();
  return c.last_insert_rowid();
}

bool owner_exists(db::Connection& c) {
  auto s = c.prepare("SELECT 1 FROM users WHERE role = 'admin' AND deleted_at IS NULL LIMIT 1");
  return s.step();
}

std::optional<User> find_owner_by_email(db::Connection& c, std::string_view normalised_email) {
  auto s = c.prepare(fmt::format(
      "SELECT {} FROM users WHERE email = ?1 AND role = 'admin' AND deleted_at IS NULL", kColumns));
  s.bind(1, normalised_email);
  return read_one(s);
}

std::int64_t insert(db::Connection& c, const NewUser& u) {
  auto s = c.prepare(
      "INSERT INTO users (account_id, name, email, password_hash, role, boutique_id, "
      "can_reappro, can_change_prices, can_view_ca, can_view_margins, telephone) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
  s.bind(1, u.account_id).bind(2, u.name).bind(3, u.email).bind(4, u.password_hash);
  s.bind(5, domain::to_string(u.role));
  s.bind(6, u.boutique_id);
  int column = 7;
  for (domain::Permission p : domain::kAllPermissions) {
    s.bind(column++, grants(u.permissions, p) ? 1 : 0);
  }
  s.bind(11, u.telephone);
  s.run();
  return c.last_insert_rowid();
}

}  // namespace tobaro::users
