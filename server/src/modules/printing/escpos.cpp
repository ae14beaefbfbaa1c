/*
 * Converts UTF-8 text to single-byte code page 858 and assembles a ticket as one byte string of
 * printer commands and text lines. to_cp858 decodes each code point with next_code_point and
 * writes the page's own byte when kHigh holds it, otherwise a spelled replacement. Each
 * EscPosTicket method converts its text first and then wraps it by byte count, which equals
 * printed columns because each output byte prints as one character. The constructor writes the
 * init and code page commands, and finish appends feed and cut and moves the buffer out, so
 * nothing should be added after it.
 */
#include "modules/printing/escpos.hpp"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace tobaro::printing {
namespace {

using namespace std::string_view_literals;

// Code points of bytes 0x80..0xFF of code page 858.
constexpr std::array<char32_t, 128> kHigh{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x20AC, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

// Signs the page lacks, in plain letters.
std::string_view spelled(char32_t cp) {
  // Any code point not listed here prints as one "?"; this runs only after kHigh has been
  // searched.
  switch (cp) {
    case 0x0152:
      return "OE";
    case 0x0153:
      return "oe";
    case 0x2018:
    case 0x2019:
      return "'";
    case 0x201C:
    case 0x201D:
      return "\"";
    case 0x2013:
    case 0x2014:
      return "-";
    case 0x2022:  // a bullet prints as the page's middle dot
      return "\xFA";
    case 0x2026:
      return "...";
    case 0x202F:  // narrow no-break space, as French groups digits
    case 0x2009:
      return " ";
    default:
      return "?";
  }
}

// The next code point of `text` from `i` (moved past it); nullopt for an invalid sequence,
// of which one byte is consumed.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& i) {
  // Precondition: i < text.size(), which the loop in to_cp858 guarantees. Bytes below 0x80 are
  // returned as they are.
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  // The lead byte's high bits give the length and its low bits the first payload bits. Example:
  // 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
  if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    cp = b0 & 0x07;
  } else {
    ++i;
    return std::nullopt;
  }
  // A sequence cut off by the end of the text consumes only its lead byte, so each leftover
  // continuation byte is read again and becomes its own "?".
  if (i + length > text.size()) {
    ++i;
    return std::nullopt;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    // Only the lead byte is consumed, and the offending byte is then read as the start of the next
    // code point.
    if ((b & 0xC0) != 0x80) {
      ++i;
      return std::nullopt;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += length;
  return cp;
}

constexpr std::string_view kInit = "\x1b\x40"sv;             // ESC @
constexpr std::string_view kCodePage858 = "\x1b\x74\x13"sv;  // ESC t 19
constexpr std::string_view kBoldOn = "\x1b\x45\x01"sv;
constexpr std::string_view kBoldOff = "\x1b\x45\x00"sv;
constexpr std::string_view kDoubleOn = "\x1d\x21\x11"sv;  // GS ! : double width and height
constexpr std::string_view kDoubleOff = "\x1d\x21\x00"sv;
constexpr std::string_view kAlignLeft = "\x1b\x61\x00"sv;
constexpr std::string_view kAlignCentre = "\x1b\x61\x01"sv;
constexpr std::string_view kFeedAndCut = "\x1b\x64\x04\x1d\x56\x01"sv;  // feed 4 lines, partial cut

// Breaks CP858 text into lines of at most `width` bytes, at spaces when it can.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The loop runs while more than width bytes remain, and the last piece is pushed after it, so an
  // empty text still yields one empty line.
  while (text.size() - start > width) {
    // rfind searches back from start + width, so a space exactly at the boundary is a valid cut.
    // With width 5, "abcde fgh" becomes "abcde" and "fgh".
    std::size_t cut = text.rfind(' ', start + width);
    // With no space after start within reach, the cut falls mid-word at exactly width bytes.
    if (cut == std::string::npos || cut <= start) cut = start + width;
    lines.push_back(text.substr(start, cut - start));
    start = cut;
    while (start < text.size() && text[start] == ' ') ++start;
  }
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

std::string to_cp858(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto cp = next_code_point(utf8, i);
    if (!cp) {
      out += '?';
    } else if (*cp < 0x80) {
      out += static_cast<char>(*cp);
    } else {
      bool found = false;
      for (std::size_t k = 0; k < kHigh.size(); ++k) {
        if (kHigh[k] == *cp) {
          // Index k in kHigh maps to byte 0x80 + k. Each non-ASCII code point costs a linear
          // search over the 128 entries.
          out += static_cast<char>(0x80 + k);
          found = true;
          break;
        }
      }
      if (!found) out += spelled(*cp);
    }
  }
  return out;
}

// Counts bytes after conversion, so "œ" counts 2 and an unmapped sign counts 1.
std::size_t printed_width(std::string_view utf8) { return to_cp858(utf8).size(); }

EscPosTicket::EscPosTicket() {
  raw(kInit);
  // The code page must be selected before any text, because every later line is already in CP858.
  raw(kCodePage858);
}

EscPosTicket& EscPosTicket::title(std::string_view text) {
  raw(kAlignCentre);
  raw(kBoldOn);
  raw(kDoubleOn);
  // Double width halves the line to 24 columns. The modes are switched off afterwards so later
  // lines return to plain, left-aligned text.
  for (const std::string& part : wrap(to_cp858(text), kColumns / 2)) line(part);
  raw(kDoubleOff);
  raw(kBoldOff);
  raw(kAlignLeft);
  return *this;
}

EscPosTicket& EscPosTicket::centred(std::string_view text, bool bold) {
  raw(kAlignCentre);
  if (bold) raw(kBoldOn);
  for (const std::string& part : wrap(to_cp858(text), kColumns)) line(part);
  if (bold) raw(kBoldOff);
  raw(kAlignLeft);
  return *this;
}

EscPosTicket& EscPosTicket::text(std::string_view text, bool bold) {
  if (bold) raw(kBoldOn);
  for (const std::string& part : wrap(to_cp858(text), kColumns)) line(part);
  if (bold) raw(kBoldOff);
  return *this;
}

EscPosTicket& EscPosTicket::columns(std::string_view left, std::string_view right, bool bold) {
  if (bold) raw(kBoldOn);
  const std::string l = to_cp858(left);
  std::string r = to_cp858(right);
  // An amount longer than a whole line is cut to its first 48 bytes.
  if (r.size() > kColumns) r = r.substr(0, kColumns);
  // The +1 keeps at least one space between label and amount. A 40-byte label and an 8-byte amount
  // need 49, so the label goes on its own lines and the amount is right-aligned on the next line.
  if (l.size() + 1 + r.size() > kColumns) {
    for (const std::string& part : wrap(l, kColumns)) line(part);
    line(std::string(kColumns - r.size(), ' ') + r);
  } else {
    // The padding makes the amount end at column 48.
    line(l + std::string(kColumns - l.size() - r.size(), ' ') + r);
  }
  if (bold) raw(kBoldOff);
  return *this;
}

EscPosTicket& EscPosTicket::rule(char ch) {
  line(std::string(kColumns, ch));
  return *this;
}

EscPosTicket& EscPosTicket::blank() {
  line("");
  return *this;
}

std::string EscPosTicket::finish() {
  raw(kFeedAndCut);
  return std::move(out_);
}

// Each line ends with LF, which prints the buffered text and advances the paper.
void EscPosTicket::line(const std::string& cp858) {
  out_ += cp858;
  out_ += '\n';
}

}  // namespace tobaro::printing
