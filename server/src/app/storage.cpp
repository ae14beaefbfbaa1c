/*
 * Creates storage directories on demand and turns filesystem failures into French runtime_error
 * messages; the public directory is a fixed subpath of the storage root, created the same way.
 */
#include "app/storage.hpp"

#include <stdexcept>

namespace tobaro::app {

void ensure_storage_directory(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // A path that exists but is not a directory gets its own message; a creation error falls through
  // to the next check.
  if (!ec && !std::filesystem::is_directory(path, ec)) {
    throw std::runtime_error("Le chemin de stockage n'est pas un dossier : " + path.string());
  }
  if (ec) {
    throw std::runtime_error("Impossible de créer le dossier de stockage " + path.string() + " : " +
                             ec.message());
  }
}

std::filesystem::path ensure_public_directory(const std::filesystem::path& storage) {
  const std::filesystem::path public_dir = storage / "app" / "public";
  ensure_storage_directory(public_dir);
  return public_dir;
}

}  // namespace tobaro::app
