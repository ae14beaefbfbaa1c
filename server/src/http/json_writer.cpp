/*
 * Serialises JSON directly into a string. append_json_string escapes text and replaces malformed
 * UTF-8, scanning plain runs eight bytes at a time; JsonWriter streams objects and arrays through
 * begin/end, key and value calls, keeping a stack of per-container flags so before_value() knows
 * when a comma is due. Calls must nest properly: each begin matched by its end and each key
 * followed by exactly one value.
 */
#include "http/json_writer.hpp"

#include <array>
#include <charconv>
#include <cstring>

#include "http/body_reader.hpp"
#include "util/decimal.hpp"

namespace tobaro::http {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Bytes that cannot be copied as they are: controls, quote, backslash, and the start of
// multi-byte sequences (checked for valid UTF-8).
constexpr std::array<bool, 256> kNeedsCare = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
  return table;
}();

std::uint64_t load_word(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Whether any byte of the word is below 0x20, a quote, a backslash or 0x80 and above
// (the classic "has a byte less than / equal to" bit tricks, on all eight bytes at once).
bool has_byte_needing_care(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  // Any byte of 0x80 or above already makes the result true through word & kHighs; a word flagged
  // when it needn't be only falls to the byte-by-byte check that follows.
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighs;
  const std::uint64_t quote = has_zero(word ^ (kOnes * '"'));
  const std::uint64_t backslash = has_zero(word ^ (kOnes * '\\'));
  return ((word & kHighs) | below_space | quote | backslash) != 0;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs of plain characters are copied in one go; they are found eight bytes at a time.
    std::size_t run = i;
    while (run + 8 <= text.size() && !has_byte_needing_care(load_word(text.data() + run))) run += 8;
    while (run < text.size() && !kNeedsCare[static_cast<unsigned char>(text[run])]) ++run;
    // The word scan and then the table scan stop at the first byte needing care, or the end;
    // everything before it is copied in one append.
    out.append(text.data() + i, run - i);
    i = run;
    if (i == text.size()) break;

    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence_length(text, i);
      if (length == 0) {
        // A malformed sequence costs one byte: a lone C3 becomes U+FFFD and scanning resumes at
        // the next byte, so a later valid character survives.
        out += kReplacement;
        ++i;
      } else {
        out.append(text.data() + i, length);
        i += length;
      }
      continue;
    }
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
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    ++i;
  }
  out += '"';
}

void append_json_integer(std::string& out, std::int64_t value) {
  // 24 bytes hold the longest int64, "-9223372036854775808", 20 characters.
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

void JsonWriter::before_value() {
  // The value after a key takes no comma; the key itself already placed one if needed.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!filled_.empty()) {
    // Each open container's flag says whether it holds an item yet: after {"a":1, key("b") writes
    // ',' first, while the first key writes none.
    if (filled_.back()) out_ += ',';
    filled_.back() = true;
  }
}

void JsonWriter::begin_object() {
  before_value();
  out_ += '{';
  filled_.push_back(false);
}

void JsonWriter::end_object() {
  out_ += '}';
  filled_.pop_back();
}

void JsonWriter::begin_array() {
  before_value();
  out_ += '[';
  filled_.push_back(false);
}

void JsonWriter::end_array() {
  out_ += ']';
  filled_.pop_back();
}

void JsonWriter::key(std::string_view name) {
  before_value();
  append_json_string(out_, name);
  out_ += ':';
  after_key_ = true;
}

void JsonWriter::string(std::string_view text) {
  before_value();
  append_json_string(out_, text);
}

void JsonWriter::integer(std::int64_t value) {
  before_value();
  append_json_integer(out_, value);
}

void JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void JsonWriter::null() {
  before_value();
  out_ += "null";
}

void JsonWriter::thousandths(std::int64_t value) {
  before_value();
  out_ += util::format_thousandths(value);
}

void JsonWriter::raw(std::string_view json_text) {
  before_value();
  // The text is inserted unchecked, so it must be one complete JSON value.
  out_ += json_text;
}

}  // namespace tobaro::http
