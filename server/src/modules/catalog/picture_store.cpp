/*
 * Stores product pictures as rows of the fichiers table and builds their public addresses. An
 * upload is first identified from its leading bytes, then given a random lowercase-hex name by
 * prepare, and written by save inside the caller's write; find and remove act only on paths of
 * that exact shape. import_legacy moves pictures that products name, but that exist only as files
 * under the legacy root, into the table, one write per picture.
 */
#include "modules/catalog/picture_store.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sodium.h>
#include <spdlog/spdlog.h>

#include <array>
#include <chrono>
#include <fstream>
#include <sstream>

#include "security/sodium_init.hpp"

namespace tobaro::catalog {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolder = "produits";

// False when bytes is too short to hold prefix at offset at, so short uploads never read past the
// end.
bool starts_with_bytes(std::string_view bytes, std::string_view prefix, std::size_t at = 0) {
  return bytes.size() >= at + prefix.size() && bytes.substr(at, prefix.size()) == prefix;
}

// 16 random bytes become 32 lowercase hex digits, the exact shape is_stored_picture_path accepts;
// hex has room for the terminator sodium_bin2hex writes.
std::string random_name() {
  security::ensure_sodium();
  std::array<unsigned char, 16> random{};
  randombytes_buf(random.data(), random.size());
  std::array<char, 33> hex{};
  sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
  return std::string(hex.data(), 32);
}

// "2025-03-14T09:30:00.123Z", the form every instant of the schema takes.
std::string now_iso() {
  const auto now =
      std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  const auto seconds = std::chrono::time_point_cast<std::chrono::seconds>(now);
  // The second field is the milliseconds past the whole second, padded to three digits.
  return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03}Z", seconds, (now - seconds).count());
}

// nullopt when the file cannot be opened or a read error occurs.
std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(content).str();
}

}  // namespace

// Each format is recognised by its leading signature bytes; WebP needs both a RIFF start and
// "WEBPVP8" at offset 8. Bytes shorter than a signature never match it.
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

std::string_view media_type_of(PictureType type) {
  switch (type) {
    case PictureType::jpeg:
      return "image/jpeg";
    case PictureType::png:
      return "image/png";
    case PictureType::webp:
      return "image/webp";
    case PictureType::gif:
      return "image/gif";
  }
  return "application/octet-stream";
}

bool is_stored_picture_path(std::string_view relative) {
  // After "produits/" the first dot must sit at index 32, the 32 characters before it must be
  // lowercase hex, and the rest must be exactly one of the four extensions; uppercase digits or a
  // second dot fail.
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

PictureStore::PictureStore(fs::path legacy_root, std::string public_base)
    : legacy_root_(std::move(legacy_root)), public_base_(std::move(public_base)) {
  while (!public_base_.empty() && public_base_.back() == '/') public_base_.pop_back();
}

// Name and timestamp are fixed here, before any write, so repeating the write saves the same path.
NewPicture PictureStore::prepare(std::string_view bytes, PictureType type) {
  return NewPicture{
      .chemin = std::string(kFolder) + "/" + random_name() + "." + std::string(extension_of(type)),
      .type = type,
      .bytes = bytes,
      .created_at = now_iso()};
}

void PictureStore::save(db::Connection& c, std::int64_t boutique_id, const NewPicture& picture) {
  insert_file(c, FileRecord{.chemin = picture.chemin,
                            .boutique_id = boutique_id,
                            .type_mime = std::string(media_type_of(picture.type)),
                            .contenu = picture.bytes,
                            .created_at = picture.created_at});
}

void PictureStore::remove(db::Connection& c, std::string_view relative) {
  // Paths that do not name a stored picture, such as old values, are never deleted.
  if (is_stored_picture_path(relative)) delete_file(c, relative);
}

std::optional<StoredFile> PictureStore::find(db::Connection& c, std::string_view relative,
                                             bool with_content) {
  if (!is_stored_picture_path(relative)) return std::nullopt;
  return find_file(c, relative, with_content);
}

std::size_t PictureStore::import_legacy(db::Database& db) const {
  // The list is read once, outside any write; the per-picture writes below do not refresh it.
  const std::vector<MissingPicture> missing =
      db.read([](db::Connection& c) { return pictures_not_stored(c); });
  std::size_t copied = 0;
  for (const MissingPicture& picture : missing) {
    // Paths outside the stored-picture shape are never turned into file names under legacy_root.
    if (!is_stored_picture_path(picture.chemin)) continue;
    const fs::path file = legacy_root_ / fs::path(picture.chemin);
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    // Lost before this version: the product shows no picture, as before.
    if (ec) continue;
    // Uploads were never larger; something else put this file here.
    if (size > kMaxPictureBytes) {
      spdlog::warn("Image {} ignorée : elle dépasse 2 Mo.", picture.chemin);
      continue;
    }
    const auto bytes = read_file(file);
    if (!bytes) continue;
    const auto type = sniff_picture(*bytes);
    if (!type) {
      spdlog::warn("Image {} ignorée : ce n'est pas une image reconnue.", picture.chemin);
      continue;
    }
    // One write per picture: a large folder never makes one long transaction.
    const bool written = db.write([&](db::Connection& c) {
      return insert_file_if_absent(c, FileRecord{.chemin = picture.chemin,
                                                 .boutique_id = picture.boutique_id,
                                                 .type_mime = std::string(media_type_of(*type)),
                                                 .contenu = *bytes,
                                                 .created_at = now_iso()});
    });
    // Only rows actually inserted are counted, so a rerun, or another instance copying the same
    // path first, adds nothing.
    if (written) ++copied;
  }
  return copied;
}

std::string PictureStore::url(std::string_view relative) const {
  return public_base_ + "/storage/" + std::string(relative);
}

}  // namespace tobaro::catalog
