#include "util/text_key.hpp"

namespace tobaro::util {
namespace {

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t lower(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 32;
  // Latin-1: À..Þ except ×.
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
  if (cp == 0x178) return 0xFF;  // Ÿ
  // Latin Extended-A pairs capital/small on even/odd code points, shifted by one in two runs.
  if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) {
    return (cp % 2 == 0) ? cp + 1 : cp;
  }
  if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) {
    return (cp % 2 == 1) ? cp + 1 : cp;
  }
  // Latin Extended-B letters of West African alphabets: Ɓ Ɗ Ɛ Ƒ Ɣ Ƙ Ɲ Ɔ Ŋ (Ŋ is above).
  switch (cp) {
    case 0x181:
      return 0x253;
    case 0x18A:
      return 0x257;
    case 0x190:
      return 0x25B;
    case 0x191:
      return 0x192;
    case 0x193:
      return 0x260;
    case 0x194:
      return 0x263;
    case 0x198:
      return 0x199;
    case 0x19D:
      return 0x272;
    case 0x186:
      return 0x254;
    case 0x1B3:
      return 0x1B4;
    default:
      return cp;
  }
}

}  // namespace

std::string text_key(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);

  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(lower(c));
      ++i;
      continue;
    }
    // Two-byte sequences hold every letter handled above; anything else is copied unchanged.
    if ((c & 0xE0) == 0xC0 && i + 1 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      const char32_t cp = (char32_t(c & 0x1F) << 6) | (text[i + 1] & 0x3F);
      append_utf8(out, lower(cp));
      i += 2;
      continue;
    }
    out += text[i];
    ++i;
  }
  return out;
}

}  // namespace tobaro::util
