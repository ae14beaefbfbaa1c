#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.hpp"
#include "db/database.hpp"
#include "modules/catalog/picture_repository.hpp"

namespace tobaro::catalog {

// Largest product picture accepted, as the product form announces it.
inline constexpr std::size_t kMaxPictureBytes = 2 * 1024 * 1024;

enum class PictureType { jpeg, png, webp, gif };

// The picture type from the file's first bytes; the client's name and declared type are not
// trusted. nullopt for anything that is not one of the four picture formats.
std::optional<PictureType> sniff_picture(std::string_view bytes);
std::string_view extension_of(PictureType type);
std::string_view media_type_of(PictureType type);

// True for exactly "produits/<32 hex digits>.<known extension>", the only paths the store
// ever hands out: anything else (an old value, a crafted one) is never looked up as a file.
bool is_stored_picture_path(std::string_view relative);

// A picture about to be saved. Its path is chosen before the write that records it, so a
// write run a second time saves the same picture under the same name.
struct NewPicture {
  std::string chemin;  // e.g. "produits/3f9a….png"
  PictureType type;
  std::string_view bytes;  // the upload's, alive until the write is done
  std::string created_at;
};

// Product pictures, kept in the `fichiers` table so that every instance of the service serves
// the same ones and a backup carries them, and their addresses under the configured public
// base address. Pictures saved as files by older versions stay readable from the public
// folder, which the store never writes.
class PictureStore {
 public:
  // `legacy_root`: the storage's public directory (<storage>/app/public) where older
  // versions wrote pictures. `public_base`: e.g. "http://127.0.0.1:8001", without a trailing
  // slash.
  PictureStore(std::filesystem::path legacy_root, std::string public_base);

  static NewPicture prepare(std::string_view bytes, PictureType type);

  // Inside the write that records the product, so the picture is kept exactly when the
  // product row is. Pure SQL: safe in a write that may be run again.
  static void save(db::Connection& c, std::int64_t boutique_id, const NewPicture& picture);
  // Removes a stored picture; a path that does not name one is ignored.
  static void remove(db::Connection& c, std::string_view relative);

  // The stored picture at `relative`, with its bytes when `with_content`.
  static std::optional<StoredFile> find(db::Connection& c, std::string_view relative,
                                        bool with_content);

  // Copies into the table every picture a product names that the table lacks and the public
  // folder holds; the files stay where they are. Running it again copies nothing. Answers the
  // number of pictures copied.
  std::size_t import_legacy(db::Database& db) const;

  // The absolute address the interface loads: <public base>/storage/<relative>.
  std::string url(std::string_view relative) const;

  const std::filesystem::path& legacy_root() const { return legacy_root_; }

 private:
  std::filesystem::path legacy_root_;
  std::string public_base_;
};

}  // namespace tobaro::catalog
