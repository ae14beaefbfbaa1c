/*
 * Parses version text into three numbers and a list of pre-release identifiers, then orders two
 * versions by precedence. parse_version trims spaces and tabs, a leading v or V, and any build
 * metadata after '+'. It then splits off the pre-release part at the first '-' and splits the
 * numeric core on dots. compare_versions orders by major, minor and patch, then by the pre-release
 * identifiers.
 */
#include "lib/updater/version.h"

#include <charconv>
#include <limits>

namespace tobaro {

namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Empty text, non-digits and leading zeros are rejected. from_chars fails on values beyond 64
// bits, such as "18446744073709551616".
std::optional<std::uint64_t> number(std::string_view s) {
  if (!all_digits(s)) return std::nullopt;
  if (s.size() > 1 && s.front() == '0') return std::nullopt;  // "04" is not a version number
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = s.find(sep, start);
    parts.push_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

bool identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);

  // Build metadata is cut first, so a '-' inside it, as in "1.0+build-7", is not taken for a
  // pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
  std::string_view core = text;
  std::string_view pre;
  // Only the first '-' splits the text; later ones stay inside the identifiers, where '-' is
  // allowed. "1.0.0-rc-1" gives the single identifier "rc-1".
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    core = text.substr(0, dash);
    pre = text.substr(dash + 1);
    if (pre.empty()) return std::nullopt;
  }

  auto numbers = split(core, '.');
  if (numbers.empty() || numbers.size() > 3) return std::nullopt;
  Version v;
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    auto n = number(numbers[i]);
    if (!n) return std::nullopt;
    *fields[i] = *n;
  }
  if (!pre.empty()) {
    for (std::string_view id : split(pre, '.')) {
      // Empty identifiers are refused, as in "1.0-rc..1" or a trailing dot.
      if (id.empty()) return std::nullopt;
      for (char c : id) {
        if (!identifier_char(c)) return std::nullopt;
      }
      v.pre_release.emplace_back(id);
    }
  }
  return v;
}

int compare_versions(const Version& a, const Version& b) {
  auto cmp = [](std::uint64_t x, std::uint64_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (int c = cmp(a.major, b.major)) return c;
  if (int c = cmp(a.minor, b.minor)) return c;
  if (int c = cmp(a.patch, b.patch)) return c;
  // A release outranks any of its pre-releases.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    // A version without a pre-release maps to 1 and one with a pre-release to 0. "1.0.0" against
    // "1.0.0-rc.1" therefore compares 1 with 0, and the release comes after.
    return cmp(a.pre_release.empty() ? 1 : 0, b.pre_release.empty() ? 1 : 0);
  }
  std::size_t n = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& x = a.pre_release[i];
    const std::string& y = b.pre_release[i];
    bool xn = all_digits(x);
    bool yn = all_digits(y);
    if (xn && yn) {
      // Numeric identifiers compare as numbers; compare lengths first so
      // that no conversion can overflow.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      // For equal lengths, comparing the digit characters matches numeric order. "rc.9" against
      // "rc.10" is settled by length, 1 against 2, so rc.9 comes first.
      if (int c = x.compare(y)) return c < 0 ? -1 : 1;
    } else if (xn != yn) {
      return xn ? -1 : 1;  // numbers before words
    } else if (int c = x.compare(y)) {
      return c < 0 ? -1 : 1;
    }
  }
  // When all shared identifiers are equal, the longer list comes after, so "1.0.0-rc" precedes
  // "1.0.0-rc.1".
  return cmp(a.pre_release.size(), b.pre_release.size());
}

}  // namespace tobaro
