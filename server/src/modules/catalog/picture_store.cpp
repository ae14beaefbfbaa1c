#include "modules/catalog/picture_store.hpp"

#include <sodium.h>

#include <array>
#include <fstream>
#include <stdexcept>

#include "security/sodium_init.hpp"

namespace tobaro::catalog {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolder = "produits";

bool starts_with_bytes(std::string_view bytes, std::string_view prefix, std::size_t at = 0) {
  return bytes.size() >= at + prefix.size() && bytes.substr(at, prefix.size()) == prefix;
}

std::string random_name() {
  security::ensure_sodium();
  std::array<unsigned char, 16> random{};
  randombytes_buf(random.data(), random.size());
  std::array<char, 33> hex{};
  sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
  return std::string(hex.data(), 32);
}

// A stored picture's path is exactly "produits/<32 hex digits>.<known extension>": anything
// else (an old value, a crafted one) never reaches the file system.
bool is_stored_name(std::string_view relative) {
  if (!relative.starts_with("produits/")) return false;
  const std::string_view name = relative.substr(kFolder.size() + 1);
  const auto dot = name.find('.');
  if (dot != 32) return false;
  for (char c : name.substr(0, 32)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  const std::string_view ext = name.substr(33);
  return ext == "jpg" || ext == "png" || ext == "webp" || ext == "gif";
}

}  // namespace

std::optional<PictureType> sniff_picture(std::string_view bytes) {
  if (starts_with_bytes(bytes, "\xFF\xD8\xFF")) return PictureType::jpeg;
  if (starts_with_bytes(bytes, "\x89PNG\r\n\x1A\n")) return PictureType::png;
  if (starts_with_bytes(bytes, "GIF87a") || starts_with_bytes(bytes, "GIF89a")) {
    return PictureType::gif;
  }
  if (starts_with_bytes(bytes, "RIFF") && starts_with_bytes(bytes, "WEBPVP8", 8)) {
    return PictureType::webp;
  }
  return std::nullopt;
}

std::string_view extension_of(PictureType type) {
  switch (type) {
    case PictureType::jpeg:
      return "jpg";
    case PictureType::png:
      return "png";
    case PictureType::webp:
      return "webp";
    case PictureType::gif:
      return "gif";
  }
  return "bin";
}

PictureStore::PictureStore(fs::path public_root, std::string public_base)
    : public_root_(std::move(public_root)), public_base_(std::move(public_base)) {
  while (!public_base_.empty() && public_base_.back() == '/') public_base_.pop_back();
  fs::create_directories(public_root_ / kFolder);
}

std::string PictureStore::save(std::string_view bytes, PictureType type) const {
  const std::string name = random_name() + "." + std::string(extension_of(type));
  const fs::path folder = public_root_ / kFolder;
  fs::create_directories(folder);
  const fs::path partial = folder / ("." + name + ".part");
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(partial, ignored);
      throw std::runtime_error("écriture de l'image impossible dans " + folder.string());
    }
  }
  // A rename, so that no reader ever sees half a file under the final name.
  fs::rename(partial, folder / name);
  return std::string(kFolder) + "/" + name;
}

void PictureStore::remove(std::string_view relative) const noexcept {
  if (!is_stored_name(relative)) return;
  std::error_code ignored;
  fs::remove(public_root_ / fs::path(std::string(relative)), ignored);
}

std::string PictureStore::url(std::string_view relative) const {
  return public_base_ + "/storage/" + std::string(relative);
}

}  // namespace tobaro::catalog
