#pragma once

// The interface's files, compressed with Brotli at build time: one blob and
// an index sorted by path (see tools/assetgen).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lib/base/result.h"

namespace tobaro {

struct AssetEntry {
  std::string_view path;  // absolute URL path, e.g. "/index.html"
  std::uint64_t offset;   // into the blob
  std::uint64_t compressed_size;
  std::uint64_t original_size;
};

class AssetTable {
 public:
  AssetTable() = default;
  AssetTable(std::span<const AssetEntry> entries, std::span<const std::uint8_t> blob)
      : entries_(entries), blob_(blob) {}

  const AssetEntry* find(std::string_view path) const;
  std::span<const std::uint8_t> compressed_bytes(const AssetEntry& entry) const;
  result<std::string> read(const AssetEntry& entry) const;

  std::span<const AssetEntry> entries() const { return entries_; }
  std::size_t blob_size() const { return blob_.size(); }

  // Checks what lookups rely on: sorted unique paths, ranges inside the blob,
  // and a start page.
  noresult validate() const;

 private:
  std::span<const AssetEntry> entries_;
  std::span<const std::uint8_t> blob_;
};

inline constexpr std::string_view kStartPagePath = "/index.html";

}  // namespace tobaro
