/*
 * Splits text into the lower-case ASCII words that search compares. search_words walks UTF-8 one
 * code point at a time with decode. It keeps ASCII letters and digits, replaces accented Latin
 * letters with their base letters through fold, and ends a word at anything else. sort_key joins
 * those words with single spaces. prefix_upper_bound gives the exclusive upper end of a range scan
 * over words that start with a prefix, in an alphabet where 'a' follows '9'.
 */
#include "modules/search/words.hpp"

namespace tobaro::search {
namespace {

// The base letters of the accented Latin letters French and the languages of the region use;
// nullptr for a code point that is not a letter we fold (a separator).
const char* fold(char32_t cp) {
  // The 64 entries are indexed by cp - 0xC0, so 0xC0 maps to 0 and 0xFF to 63; a nullptr entry
  // makes that code point a separator.
  if (cp >= 0xC0 && cp <= 0xFF) {
    static const char* const kLatin1[64] = {
        "a", "a", "a", "a", "a", "a", "ae", "c",     "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "ss",
        "a", "a", "a", "a", "a", "a", "ae", "c",     "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "y"};
    return kLatin1[cp - 0xC0];
  }
  // Indexed by cp - 0x100, giving 0 to 127 for the 128 entries.
  if (cp >= 0x100 && cp <= 0x17F) {
    // Latin Extended-A, by runs of the same base letter.
    static const char* const kExtA[128] = {
        "a", "a", "a",  "a",  "a", "a", "c", "c", "c", "c", "c", "c", "c", "c", "d", "d",   // 100
        "d", "d", "e",  "e",  "e", "e", "e", "e", "e", "e", "e", "e", "g", "g", "g", "g",   // 110
        "g", "g", "g",  "g",  "h", "h", "h", "h", "i", "i", "i", "i", "i", "i", "i", "i",   // 120
        "i", "i", "ij", "ij", "j", "j", "k", "k", "k", "l", "l", "l", "l", "l", "l", "l",   // 130
        "l", "l", "l",  "n",  "n", "n", "n", "n", "n", "n", "n", "n", "o", "o", "o", "o",   // 140
        "o", "o", "oe", "oe", "r", "r", "r", "r", "r", "r", "s", "s", "s", "s", "s", "s",   // 150
        "s", "s", "t",  "t",  "t", "t", "t", "t", "u", "u", "u", "u", "u", "u", "u", "u",   // 160
        "u", "u", "u",  "u",  "w", "w", "y", "y", "y", "z", "z", "z", "z", "z", "z", "s"};  // 170
    return kExtA[cp - 0x100];
  }
  // A few letters outside both blocks; every other code point returns nullptr, so letters of other
  // scripts, symbols and emoji all split words.
  switch (cp) {
    case 0x181:
    case 0x253:
      return "b";  // Ɓ ɓ
    case 0x18A:
    case 0x257:
      return "d";  // Ɗ ɗ
    case 0x190:
    case 0x25B:
      return "e";  // Ɛ ɛ
    case 0x186:
    case 0x254:
      return "o";  // Ɔ ɔ
    case 0x191:
    case 0x192:
      return "f";
    case 0x193:
    case 0x260:
      return "g";
    case 0x194:
    case 0x263:
      return "g";
    case 0x198:
    case 0x199:
      return "k";
    case 0x19D:
    case 0x272:
      return "n";
    case 0x1B3:
    case 0x1B4:
      return "y";
    default:
      return nullptr;
  }
}

// The code point at text[i] and its length; a malformed byte counts as one separator.
char32_t decode(std::string_view text, std::size_t i, std::size_t& length) {
  // cont(k) holds only when byte i+k exists and has the continuation form 10xxxxxx, so a sequence
  // cut short by the end of the text falls through to the malformed case.
  const auto c = static_cast<unsigned char>(text[i]);
  auto cont = [&](std::size_t k) {
    return i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
  };
  if (c < 0x80) {
    length = 1;
    return c;
  }
  // Two-byte form 110xxxxx: "é" is C3 A9, giving (0x03 << 6) | 0x29 = 0xE9.
  if ((c & 0xE0) == 0xC0 && cont(1)) {
    length = 2;
    return (char32_t(c & 0x1F) << 6) | (text[i + 1] & 0x3F);
  }
  if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    length = 3;
    return (char32_t(c & 0x0F) << 12) | (char32_t(text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
  }
  if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    length = 4;
    return (char32_t(c & 0x07) << 18) | (char32_t(text[i + 1] & 0x3F) << 12) |
           (char32_t(text[i + 2] & 0x3F) << 6) | (text[i + 3] & 0x3F);
  }
  // The returned 0 is in no range of fold, so it acts as a separator; a NUL byte, through the
  // ASCII branch, does the same.
  length = 1;
  return 0;
}

}  // namespace

std::vector<std::string> search_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) {
      // The cut at kMaxWordLength (40) counts bytes after folding.
      if (word.size() > kMaxWordLength) word.resize(kMaxWordLength);
      words.push_back(std::move(word));
      word.clear();
    }
  };
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = 1;
    const char32_t cp = decode(text, i, length);
    i += length;
    // ASCII is handled before fold, which only covers code points from 0xC0 upward.
    if ((cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9')) {
      word += static_cast<char>(cp);
    } else if (cp >= 'A' && cp <= 'Z') {
      // Adding 32 turns 'A' (65) into 'a' (97).
      word += static_cast<char>(cp + 32);
    } else if (const char* base = fold(cp)) {
      // A folded base can be two letters ("ae", "oe"), so a word can grow by more bytes than were
      // read.
      word += base;
    } else {
      flush();
    }
  }
  // Sends the last word when the text does not end with a separator.
  flush();
  return words;
}

// "  Café, Noir!" gives "cafe noir": separators collapse and never lead or trail.
std::string sort_key(std::string_view name) {
  std::string key;
  for (const std::string& w : search_words(name)) {
    if (!key.empty()) key += ' ';
    key += w;
  }
  // The 120-byte cap can cut through the middle of a word.
  if (key.size() > 120) key.resize(120);
  return key;
}

// A trailing 'z' has nothing above it in the alphabet, so it is dropped and the character before
// it is raised: "az" becomes "a", then "b". An empty prefix, or one made only of 'z's, gives an
// empty result.
std::string prefix_upper_bound(std::string_view prefix) {
  std::string bound(prefix);
  while (!bound.empty()) {
    char& last = bound.back();
    if (last == 'z') {
      bound.pop_back();
      continue;
    }
    // '9' goes to 'a' because 'a' is the next character of the alphabet, and ASCII places other
    // characters between them.
    last = last == '9' ? 'a' : static_cast<char>(last + 1);
    return bound;
  }
  return bound;
}

}  // namespace tobaro::search
