/*
 * Holds the SQL for the fichiers table: inserting a file, inserting only when its path is new,
 * deleting by path, reading one file with or without its bytes, and listing product pictures the
 * table lacks. Each function runs on a connection the caller provides and opens no transaction of
 * its own.
 */
#include "modules/catalog/picture_repository.hpp"

namespace tobaro::catalog {
namespace {

// Placeholder numbers follow the column order of kInsert; taille is always the byte length of
// contenu, never a separate value.
void bind_file(db::Statement& s, const FileRecord& file) {
  s.bind(1, file.chemin)
      .bind(2, file.boutique_id)
      .bind(3, file.type_mime)
      .bind(4, static_cast<std::int64_t>(file.contenu.size()))
      .bind_blob(5, file.contenu)
      .bind(6, file.created_at);
}

constexpr std::string_view kInsert =
    "INSERT INTO fichiers (chemin, boutique_id, type_mime, taille, contenu, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

}  // namespace

void insert_file(db::Connection& c, const FileRecord& file) {
  auto s = c.cached(kInsert);
  bind_file(*s, file);
  s->run();
}

bool insert_file_if_absent(db::Connection& c, const FileRecord& file) {
  // RETURNING yields a row only when the insert happened, so the first step tells a new row from a
  // path already present.
  auto s = c.prepare(std::string(kInsert) + " ON CONFLICT (chemin) DO NOTHING RETURNING chemin");
  bind_file(s, file);
  const bool written = s.step();
  // Finishes the statement after the single step.
  s.run();
  return written;
}

void delete_file(db::Connection& c, std::string_view chemin) {
  auto s = c.cached("DELETE FROM fichiers WHERE chemin = ?1");
  s->bind(1, chemin);
  s->run();
}

std::optional<StoredFile> find_file(db::Connection& c, std::string_view chemin, bool with_content) {
  // Two statements rather than a NULL column: SQLite reads a blob's pages only when the
  // column is selected.
  auto s = with_content
               ? c.cached("SELECT type_mime, taille, contenu FROM fichiers WHERE chemin = ?1")
               : c.cached("SELECT type_mime, taille FROM fichiers WHERE chemin = ?1");
  s->bind(1, chemin);
  if (!s->step()) return std::nullopt;
  // contenu stays nullopt unless the bytes were selected.
  StoredFile file{s->text(0), s->int64(1), std::nullopt};
  if (with_content) file.contenu.emplace(s->blob(2));
  return file;
}

std::vector<MissingPicture> pictures_not_stored(db::Connection& c) {
  // DISTINCT works on the pair, so one path named by products of two shops comes back twice; the
  // conditional insert then writes it only once.
  auto s = c.prepare(
      "SELECT DISTINCT p.image, p.boutique_id FROM produits p WHERE p.image IS NOT NULL "
      "AND NOT EXISTS (SELECT 1 FROM fichiers f WHERE f.chemin = p.image) ORDER BY p.image");
  std::vector<MissingPicture> missing;
  while (s.step()) missing.push_back(MissingPicture{s.text(0), s.int64(1)});
  return missing;
}

}  // namespace tobaro::catalog
