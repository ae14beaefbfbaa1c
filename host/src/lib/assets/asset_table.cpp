/*
 * Looks up and decompresses the embedded interface files. Lookup is a binary search over the
 * path-sorted index, and each entry's bytes are a slice of the blob. validate checks at start-up
 * that the index meets what the search and the slicing assume.
 */
#include "lib/assets/asset_table.h"

#include <algorithm>

#include "lib/assets/brotli_codec.h"

namespace tobaro {

const AssetEntry* AssetTable::find(std::string_view path) const {
  // The binary search is correct only when the entries are sorted by path, which validate checks.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  // lower_bound gives the first path not less than the key, so a different path there means there
  // is no match.
  if (it == entries_.end() || it->path != path) return nullptr;
  return &*it;
}

std::span<const std::uint8_t> AssetTable::compressed_bytes(const AssetEntry& entry) const {
  // Relies on validate having rejected entries whose range leaves the blob.
  return blob_.subspan(entry.offset, entry.compressed_size);
}

result<std::string> AssetTable::read(const AssetEntry& entry) const {
  auto bytes = brotli_decompress(compressed_bytes(entry), entry.original_size);
  if (!bytes) return fail(std::string(entry.path) + " : " + bytes.error().message);
  // The decoded length must also match the stored size, so a stream that decodes to another length
  // is refused.
  if (bytes->size() != entry.original_size) {
    return fail(std::string(entry.path) + " : taille décompressée inattendue");
  }
  return bytes;
}

noresult AssetTable::validate() const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const AssetEntry& e = entries_[i];
    if (e.path.empty() || e.path.front() != '/') {
      return fail("Table des ressources invalide : chemin « " + std::string(e.path) + " »");
    }
    // The comparison is strict, so a duplicate path breaks the order too.
    if (i > 0 && !(entries_[i - 1].path < e.path)) {
      return fail("Table des ressources invalide : ordre rompu à « " + std::string(e.path) + " »");
    }
    // Written as a subtraction so offset plus size cannot overflow. With a 100-byte blob, offset
    // 90 and size 20 fail because 20 > 10.
    if (e.offset > blob_.size() || e.compressed_size > blob_.size() - e.offset) {
      return fail("Table des ressources invalide : « " + std::string(e.path) +
                  " » dépasse les données");
    }
  }
  if (find(kStartPagePath) == nullptr) {
    return fail("Table des ressources invalide : page de démarrage absente");
  }
  return {};
}

}  // namespace tobaro
