/*
 * Formats text and paths for log lines as quoted, escaped strings, and shows an optional path as
 * None or Some(...).
 */
#include "lib/backend/debug_text.h"

#include <cstdio>

#include "lib/base/clean_path.h"

namespace tobaro {

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escaped[12];
          std::snprintf(escaped, sizeof escaped, "\\u{%x}", byte);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string quoted_path(const std::filesystem::path& path) { return quoted_text(path_text(path)); }

std::string quoted_option(const std::optional<std::filesystem::path>& path) {
  if (!path) return "None";
  return "Some(" + quoted_path(*path) + ")";
}

}  // namespace tobaro
