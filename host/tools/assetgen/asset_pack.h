#pragma once

// Packs a built interface folder into an asset table: every file compressed
// with Brotli into one blob, plus a C++ index that embeds the blob with
// .incbin (one small object file instead of giant array literals).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/result.h"

namespace tobaro::assetgen {

struct SourceFile {
  std::string url_path;  // "/" + path relative to the folder, '/' separated
  std::filesystem::path file;
};

struct PackedEntry {
  std::string url_path;
  std::uint64_t offset;
  std::uint64_t compressed_size;
  std::uint64_t original_size;
};

struct PackOptions {
  std::string name;  // C identifier: symbol and function names, file stem
  int quality = 11;
};

struct PackOutputs {
  std::filesystem::path blob;    // <name>.bin
  std::filesystem::path source;  // <name>.cpp
  std::filesystem::path stamp;   // <name>.stamp, fingerprint of the inputs
};

// The web folder's files in table order. Hidden files are left out. Fails with
// a clear message when the folder is missing or has no index.html.
result<std::vector<SourceFile>> list_web_files(const std::filesystem::path& web_dir);

result<std::string> brotli_compress(std::string_view data, int quality, bool text_like);

// Writes only when the content differs, so the build sees no change.
noresult write_if_changed(const std::filesystem::path& path, std::string_view content);

std::string render_index_source(const std::string& name, const std::vector<PackedEntry>& entries,
                                const std::filesystem::path& blob_path, std::uint64_t blob_hash,
                                const std::filesystem::path& web_dir);

struct PackReport {
  std::size_t files = 0;
  std::uint64_t original_bytes = 0;
  std::uint64_t compressed_bytes = 0;
  bool up_to_date = false;  // inputs unchanged since last run: nothing redone
};

// The whole job: list, fingerprint, compress, write the outputs if changed.
result<PackReport> pack_web_dir(const std::filesystem::path& web_dir,
                                const std::filesystem::path& out_dir, const PackOptions& options);

std::uint64_t fnv1a64(std::string_view data, std::uint64_t seed = 0xcbf29ce484222325ULL);

}  // namespace tobaro::assetgen
