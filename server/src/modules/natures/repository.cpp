/*
 * Reads and writes the natures table and counts the shops that use a nature. Every query selects
 * kColumns and decodes the row with read_row, which repairs an unreadable config. Natures with no
 * account_id are built-in and visible to every account; the others are visible only to their own
 * account. Statements are prepared on each call.
 */
#include "modules/natures/repository.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace tobaro::natures {
namespace {

// Kept in the order read_row reads by index.
constexpr std::string_view kColumns =
    "id, account_id, name, slug, description, is_active, config, is_builtin, created_at, "
    "updated_at";

Nature read_row(const db::Statement& s) {
  Nature n;
  n.id = s.int64(0);
  if (!s.is_null(1)) n.account_id = s.int64(1);
  n.name = s.text(2);
  n.slug = s.text(3);
  n.description = s.text(4);
  n.is_active = s.int64(5) != 0;
  // Parsed with exceptions off, so bad text does not throw. Anything that is not an object is
  // replaced by {} with a warning, so callers can index config as an object.
  n.config = domain::Json::parse(s.text(6), nullptr, /*allow_exceptions=*/false);
  if (!n.config.is_object()) {
    spdlog::warn("Configuration illisible pour la nature {} : remplacée par un objet vide.", n.id);
    n.config = domain::Json::object();
  }
  n.is_builtin = s.int64(7) != 0;
  n.created_at = s.text(8);
  n.updated_at = s.text(9);
  return n;
}

// Drains the statement, one Nature per row, in the query's order.
std::vector<Nature> read_all(db::Statement& s) {
  std::vector<Nature> list;
  while (s.step()) list.push_back(read_row(s));
  return list;
}

}  // namespace

// Ties on the lower-cased name fall back to id, so the order is stable.
std::vector<Nature> list_visible(db::Connection& c, std::int64_t account_id) {
  auto s =
      c.prepare(fmt::format("SELECT {} FROM natures WHERE account_id IS NULL OR account_id = ?1 "
                            "ORDER BY lower(name), id",
                            kColumns));
  s.bind(1, account_id);
  return read_all(s);
}

// Returns none both for an unknown id and for another account's nature, so callers cannot tell the
// two apart.
std::optional<Nature> find_visible(db::Connection& c, std::int64_t account_id, std::int64_t id) {
  auto s = c.prepare(fmt::format(
      "SELECT {} FROM natures WHERE id = ?1 AND (account_id IS NULL OR account_id = ?2)",
      kColumns));
  s.bind(1, id).bind(2, account_id);
  if (!s.step()) return std::nullopt;
  return read_row(s);
}

std::optional<Nature> find_by_id(db::Connection& c, std::int64_t id) {
  auto s = c.prepare(fmt::format("SELECT {} FROM natures WHERE id = ?1", kColumns));
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return read_row(s);
}

std::optional<Nature> find_by_slug(db::Connection& c, std::string_view slug) {
  auto s = c.prepare(fmt::format("SELECT {} FROM natures WHERE slug = ?1", kColumns));
  s.bind(1, slug);
  if (!s.step()) return std::nullopt;
  return read_row(s);
}

// slug <> 'default' is 0 for the default nature, which puts it first; the rest follow by
// lower-cased name.
std::vector<Nature> list_builtin_active(db::Connection& c) {
  auto s =
      c.prepare(fmt::format("SELECT {} FROM natures WHERE is_builtin = 1 AND is_active = 1 "
                            "ORDER BY slug <> 'default', lower(name)",
                            kColumns));
  return read_all(s);
}

bool slug_taken(db::Connection& c, std::string_view slug) {
  auto s = c.prepare("SELECT 1 FROM natures WHERE slug = ?1");
  s.bind(1, slug);
  return s.step();
}

// Returns the connection's last inserted row id, read right after this insert runs.
std::int64_t insert(db::Connection& c, const NewNature& n) {
  auto s = c.prepare(
      "INSERT INTO natures (account_id, name, slug, description, is_active, config, is_builtin) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  s.bind(1, n.account_id);
  s.bind(2, n.name).bind(3, n.slug).bind(4, n.description).bind(5, n.is_active ? 1 : 0);
  s.bind(6, domain::dump_json(n.config)).bind(7, n.is_builtin ? 1 : 0);
  s.run();
  return c.last_insert_rowid();
}

void insert_builtin_if_missing(db::Connection& c, const NewNature& n,
                               std::optional<std::int64_t> preferred_id) {
  // The slug alone decides: an existing built-in blocks the insert, even if it has been renamed or
  // switched off since.
  if (slug_taken(c, n.slug)) return;
  // preferred_id is used only when no row holds it; otherwise the database picks the id.
  const bool id_free = [&] {
    if (!preferred_id) return false;
    auto check = c.prepare("SELECT 1 FROM natures WHERE id = ?1");
    check.bind(1, *preferred_id);
    return !check.step();
  }();
  // Without an id of its own the database numbers it (an identity column takes no NULL).
  auto s =
      c.prepare(id_free ? "INSERT INTO natures (id, account_id, name, slug, description, "
                          "is_active, config, is_builtin) VALUES (?1, NULL, ?2, ?3, ?4, 1, "
                          "?5, 1)"
                        : "INSERT INTO natures (account_id, name, slug, description, "
                          "is_active, config, is_builtin) VALUES (NULL, ?1, ?2, ?3, 1, ?4, 1)");
  // With the id at ?1, every other value shifts up one parameter; for example, name binds to ?2
  // instead of ?1.
  const int first = id_free ? 2 : 1;
  if (id_free) s.bind(1, *preferred_id);
  s.bind(first, n.name).bind(first + 1, n.slug).bind(first + 2, n.description);
  s.bind(first + 3, domain::dump_json(n.config));
  s.run();
}

void update(db::Connection& c, const Nature& n) {
  // Slug, account_id and is_builtin are left as they are; updated_at is set to the current UTC
  // time with fractional seconds.
  auto s = c.prepare(
      "UPDATE natures SET name = ?2, description = ?3, is_active = ?4, config = ?5, "
      "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?1");
  s.bind(1, n.id).bind(2, n.name).bind(3, n.description).bind(4, n.is_active ? 1 : 0);
  s.bind(5, domain::dump_json(n.config));
  s.run();
}

void remove(db::Connection& c, std::int64_t id) {
  auto s = c.prepare("DELETE FROM natures WHERE id = ?1");
  s.bind(1, id).run();
}

// COUNT(*) always yields one row, so the step result is not checked.
std::int64_t count_shops_using(db::Connection& c, std::int64_t id) {
  auto s = c.prepare("SELECT COUNT(*) FROM boutiques WHERE nature_id = ?1");
  s.bind(1, id);
  s.step();
  return s.int64(0);
}

}  // namespace tobaro::natures
