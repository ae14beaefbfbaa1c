/*
 * Picks the Content-Type of a file from its extension, comparing it in lowercase against a fixed
 * table and falling back to a generic binary type.
 */
#include "http/mime.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace tobaro::http {

std::string_view content_type_for(const std::filesystem::path& file) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".map", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".xml", "application/xml"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
      {".mp3", "audio/mpeg"},
      {".pdf", "application/pdf"},
  }};
  // extension() keeps the leading dot, so "Logo.PNG" gives ".PNG", which is lowered to ".png" and
  // then to image/png. A file without an extension gives an empty string, which matches no row.
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return type;
  }
  // Unknown extensions, and files without one, are sent as opaque binary.
  return "application/octet-stream";
}

}  // namespace tobaro::http
