/*
 * Holds the SQL for a shop's product categories. Reads return only rows of the given boutique_id,
 * and all but the offline lookup skip soft-deleted rows (deleted_at set). Writes by id match on id
 * alone, so callers choose the row. nom_cle is derived from nom through util::text_key on every
 * insert and rename, and category_name_taken compares against it. ensure_general_category finds
 * the shop's general category, or creates it on first use.
 */
#include "modules/catalog/category_repository.hpp"

#include <fmt/format.h>

#include "util/text_key.hpp"

namespace tobaro::catalog {
namespace {

// Order must match the column indexes that read_row reads.
constexpr std::string_view kColumns =
    "id, boutique_id, nom, description, is_general, created_at, updated_at, deleted_at";

Category read_row(const db::Statement& s) {
  return Category{.id = s.int64(0),
                  .boutique_id = s.int64(1),
                  .nom = s.text(2),
                  .description = s.text(3),
                  .is_general = s.int64(4) != 0,
                  .created_at = s.text(5),
                  .updated_at = s.text(6),
                  .deleted_at = s.optional_text(7)};
}

}  // namespace

std::vector<Category> list_categories(db::Connection& c, std::int64_t boutique_id) {
  auto s = c.prepare(fmt::format(
      "SELECT {} FROM categories WHERE boutique_id = ?1 AND deleted_at IS NULL ORDER BY id DESC",
      kColumns));
  s.bind(1, boutique_id);
  std::vector<Category> list;
  while (s.step()) list.push_back(read_row(s));
  return list;
}

std::optional<Category> find_category(db::Connection& c, std::int64_t boutique_id,
                                      std::int64_t id) {
  auto s = c.prepare(fmt::format(
      "SELECT {} FROM categories WHERE id = ?1 AND boutique_id = ?2 AND deleted_at IS NULL",
      kColumns));
  s.bind(1, id).bind(2, boutique_id);
  if (!s.step()) return std::nullopt;
  return read_row(s);
}

std::optional<Category> find_category_by_offline_id(db::Connection& c, std::int64_t boutique_id,
                                                    std::string_view offline_id) {
  // No deleted_at filter, so a replayed offline creation still finds a row deleted since.
  auto s = c.prepare(fmt::format(
      "SELECT {} FROM categories WHERE boutique_id = ?1 AND offline_id = ?2", kColumns));
  s.bind(1, boutique_id).bind(2, offline_id);
  if (!s.step()) return std::nullopt;
  return read_row(s);
}

// Skips the row `except_id`, so renaming a category to its own name is not a clash.
bool category_name_taken(db::Connection& c, std::int64_t boutique_id, std::string_view nom_cle,
                         std::int64_t except_id) {
  auto s = c.prepare(
      "SELECT 1 FROM categories WHERE boutique_id = ?1 AND nom_cle = ?2 AND id <> ?3 "
      "AND deleted_at IS NULL");
  s.bind(1, boutique_id).bind(2, nom_cle).bind(3, except_id);
  return s.step();
}

std::int64_t insert_category(db::Connection& c, const NewCategory& category) {
  auto s = c.prepare(
      "INSERT INTO categories (boutique_id, nom, nom_cle, description, offline_id) "
      "VALUES (?1, ?2, ?3, ?4, ?5)");
  s.bind(1, category.boutique_id)
      .bind(2, category.nom)
      .bind(3, util::text_key(category.nom))
      .bind(4, category.description);
  s.bind(5, category.offline_id);
  s.run();
  return c.last_insert_rowid();
}

void update_category(db::Connection& c, std::int64_t id, std::string_view nom,
                     std::string_view description) {
  // nom_cle is recomputed with nom so the duplicate check keeps matching.
  auto s = c.prepare(
      "UPDATE categories SET nom = ?2, nom_cle = ?3, description = ?4, "
      "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?1");
  s.bind(1, id).bind(2, nom).bind(3, util::text_key(nom)).bind(4, description);
  s.run();
}

// Soft delete: the row stays and both timestamps take the current instant.
void delete_category(db::Connection& c, std::int64_t id) {
  auto s = c.prepare(
      "UPDATE categories SET deleted_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), "
      "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?1");
  s.bind(1, id).run();
}

// Counts every product row pointing at the category, with no other filter.
std::int64_t count_category_products(db::Connection& c, std::int64_t id) {
  auto s = c.prepare("SELECT COUNT(*) FROM produits WHERE categorie_id = ?1");
  s.bind(1, id);
  s.step();
  return s.int64(0);
}

// Returns the existing general category's id, otherwise inserts one named kGeneralCategory and
// returns the new id.
std::int64_t ensure_general_category(db::Connection& c, std::int64_t boutique_id) {
  auto find = c.cached("SELECT id FROM categories WHERE boutique_id = ?1 AND is_general = 1");
  find->bind(1, boutique_id);
  if (find->step()) return find->int64(0);
  auto s = c.prepare(
      "INSERT INTO categories (boutique_id, nom, nom_cle, is_general) VALUES (?1, ?2, ?3, 1)");
  s.bind(1, boutique_id).bind(2, kGeneralCategory).bind(3, util::text_key(kGeneralCategory));
  s.run();
  return c.last_insert_rowid();
}

}  // namespace tobaro::catalog
