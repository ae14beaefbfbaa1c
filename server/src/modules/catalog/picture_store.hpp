#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tobaro::catalog {

// Largest product picture accepted, as the product form announces it.
inline constexpr std::size_t kMaxPictureBytes = 2 * 1024 * 1024;

enum class PictureType { jpeg, png, webp, gif };

// The picture type from the file's first bytes; the client's name and declared type are not
// trusted. nullopt for anything that is not one of the four picture formats.
std::optional<PictureType> sniff_picture(std::string_view bytes);
std::string_view extension_of(PictureType type);

// Product pictures under <public root>/produits/, each under a random name the service chose,
// and their addresses under the configured public base address.
class PictureStore {
 public:
  // `public_root`: the storage's public directory (<storage>/app/public), created when
  // missing. `public_base`: e.g. "http://127.0.0.1:8001", without a trailing slash.
  PictureStore(std::filesystem::path public_root, std::string public_base);

  // Writes the file (complete or not at all) and answers its path relative to the public
  // root, e.g. "produits/3f9a….png". Throws std::runtime_error when the disk refuses.
  std::string save(std::string_view bytes, PictureType type) const;
  // Removes a stored picture; a path that does not name one is ignored.
  void remove(std::string_view relative) const noexcept;
  // The absolute address the interface loads: <public base>/storage/<relative>.
  std::string url(std::string_view relative) const;

  const std::filesystem::path& public_root() const { return public_root_; }

 private:
  std::filesystem::path public_root_;
  std::string public_base_;
};

}  // namespace tobaro::catalog
