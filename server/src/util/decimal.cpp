/*
 * Parses and prints decimal quantities kept as integer thousandths, parses whole numbers, and
 * divides wide sums with rounding. Both parsers share split_decimal. It trims spaces and tabs,
 * takes an optional sign and splits at the first '.' or ','. It then checks that every other
 * character is a digit and strips leading zeros of the whole part and trailing zeros of the
 * fraction. Length limits therefore count only significant digits.
 */
#include "util/decimal.hpp"

#include <limits>

namespace tobaro::util {
namespace {

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct Parts {
  bool negative = false;
  std::string_view whole;
  std::string_view fraction;
};

// Sign, digits, and an optional fraction after "." or ",". At least one digit overall.
std::optional<Parts> split_decimal(std::string_view text) {
  text = trim_blanks(text);
  Parts parts;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    parts.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto mark = text.find_first_of(".,");
  parts.whole = text.substr(0, mark);
  if (mark != std::string_view::npos) parts.fraction = text.substr(mark + 1);
  // A lone sign or separator ("-", ".") has no digit and is refused. "5." and ".5" pass, each with
  // one side empty. A second separator fails the digit check of the fraction.
  if (parts.whole.empty() && parts.fraction.empty()) return std::nullopt;
  for (char c : parts.whole) {
    if (!is_digit(c)) return std::nullopt;
  }
  for (char c : parts.fraction) {
    if (!is_digit(c)) return std::nullopt;
  }
  while (parts.whole.size() > 1 && parts.whole.front() == '0') parts.whole.remove_prefix(1);
  while (!parts.fraction.empty() && parts.fraction.back() == '0') parts.fraction.remove_suffix(1);
  return parts;
}

std::int64_t digits_value(std::string_view digits) {
  std::int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

std::optional<std::int64_t> parse_thousandths(std::string_view text) {
  const auto parts = split_decimal(text);
  // 15 whole digits times 1000 stay below 10^18, inside int64. Example "0,125": whole "0",
  // fraction "125", value 0 + 1×100 + 2×10 + 5×1 = 125.
  if (!parts || parts->whole.size() > 15 || parts->fraction.size() > 3) return std::nullopt;
  std::int64_t value = digits_value(parts->whole) * kThousandth;
  std::int64_t scale = 100;
  for (char c : parts->fraction) {
    value += (c - '0') * scale;
    scale /= 10;
  }
  return parts->negative ? -value : value;
}

std::string format_thousandths(std::int64_t value) {
  const bool negative = value < 0;
  // Through unsigned arithmetic, so that the lowest value does not overflow on negation.
  const std::uint64_t magnitude =
      negative ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : std::uint64_t(value);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / kThousandth);
  std::uint64_t fraction = magnitude % kThousandth;
  if (fraction != 0) {
    // Adding 1000 pads the fraction with leading zeros before the first digit is cut off. Fraction
    // 5 gives "1005", then "005". Fraction 500 gives "500", trimmed to "5".
    std::string digits = std::to_string(fraction + kThousandth).substr(1);  // three digits
    while (digits.back() == '0') digits.pop_back();
    text += '.';
    text += digits;
  }
  return text;
}

std::optional<std::int64_t> parse_whole(std::string_view text) {
  const auto parts = split_decimal(text);
  // The whole part must be non-empty here, so ".0" is refused while "1500.00" passes once its
  // zeros are stripped. 18 digits stay below the int64 maximum.
  if (!parts || !parts->fraction.empty() || parts->whole.empty() || parts->whole.size() > 18) {
    return std::nullopt;
  }
  const std::int64_t value = digits_value(parts->whole);
  return parts->negative ? -value : value;
}

std::int64_t divide_rounded(Int128 numerator, std::int64_t denominator) {
  const bool negative = numerator < 0;
  const Int128 magnitude = negative ? -numerator : numerator;
  // Adding half the denominator before truncating rounds halves away from zero: 7/2 gives (7+1)/2
  // = 4, and -7/2 gives -4.
  Int128 quotient = (magnitude + denominator / 2) / denominator;
  constexpr Int128 kMax = std::numeric_limits<std::int64_t>::max();
  // A quotient beyond int64 is clamped to its maximum, and a negative one to the negation of that.
  if (quotient > kMax) quotient = kMax;
  return static_cast<std::int64_t>(negative ? -quotient : quotient);
}

}  // namespace tobaro::util
