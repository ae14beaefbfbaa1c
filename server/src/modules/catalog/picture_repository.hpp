#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::catalog {

struct FileRecord {
  std::string chemin;
  std::optional<std::int64_t> boutique_id;
  std::string type_mime;
  std::string_view contenu;  // bound as it is: the caller keeps the bytes alive
  std::string created_at;
};

// A stored file's description, and its bytes when they were asked for.
struct StoredFile {
  std::string type_mime;
  std::int64_t taille = 0;
  std::optional<std::string> contenu;
};

// A product's picture named by its record but absent from the table (stored as a file by an
// older version of the service).
struct MissingPicture {
  std::string chemin;
  std::int64_t boutique_id = 0;
};

void insert_file(db::Connection& c, const FileRecord& file);
// The same, doing nothing when the path is already stored (an import run a second time, or
// by another instance starting at the same moment); true when the row was written.
bool insert_file_if_absent(db::Connection& c, const FileRecord& file);
void delete_file(db::Connection& c, std::string_view chemin);
// `with_content` false leaves the bytes unread (an answer without body needs only the rest).
std::optional<StoredFile> find_file(db::Connection& c, std::string_view chemin, bool with_content);
std::vector<MissingPicture> pictures_not_stored(db::Connection& c);

}  // namespace tobaro::catalog
