/*
 * Converts raw path bytes into valid UTF-8, replacing each byte that does not begin a well-formed
 * sequence, and strips extended-length prefixes from the resulting text. clean_path works on
 * path_text, so the path it returns is always the lossy text form.
 */
#include "lib/base/clean_path.h"

namespace tobaro {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence that starts `text`, or 0.
std::size_t valid_sequence(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  // Lead bytes from 0x80 to 0xC1 and above 0xF4 fall into the else branch and are invalid.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input is invalid.
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  // Bytes after the second only need the continuation form 10xxxxxx; the second byte has the
  // tighter bounds set above.
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    std::size_t n = valid_sequence(bytes);
    // Each byte examined in an invalid run gets its own replacement. A three-byte sequence cut
    // after two bytes yields two replacements: first the lead byte, then the lone continuation
    // byte.
    if (n == 0) {
      text += kReplacement;
      n = 1;
    } else {
      text.append(bytes.substr(0, n));
    }
    bytes.remove_prefix(n);
  }
  return text;
}

std::string path_text(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

std::filesystem::path clean_path(const std::filesystem::path& path) {
  std::string text = path_text(path);
  std::string_view view = text;
  struct Prefix {
    std::string_view from, to;
  };
  // The UNC forms first: the short forms are their prefixes.
  static constexpr Prefix kPrefixes[] = {
      {"\\\\?\\UNC\\", "\\\\"}, {"\\\\?\\", ""}, {"//?/UNC/", "//"}, {"//?/", ""}};
  // Prefixes are tested in array order and only the first match is removed. For example,
  // "\\?\UNC\srv\share" becomes "\\srv\share", and "//?/C:/x" becomes "C:/x".
  for (const auto& prefix : kPrefixes) {
    if (view.starts_with(prefix.from)) {
      return std::filesystem::path(std::string(prefix.to) +
                                   std::string(view.substr(prefix.from.size())));
    }
  }
  return std::filesystem::path(text);
}

}  // namespace tobaro
