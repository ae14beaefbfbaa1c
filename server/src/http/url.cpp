/*
 * Decodes percent escapes and splits request targets into a path and a query. split_path splits on
 * slashes first and then decodes each segment, while QueryParams::parse splits on '&' and '='
 * first and then decodes keys and values with '+' read as a space.
 */
#include "http/url.hpp"

namespace tobaro::http {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text, bool plus_as_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Two hex digits must follow the '%'; a "%" near the end, as in "a%4", is copied unchanged.
    if (c == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // Example: "%2F" gives 2*16+15 = 47, a slash.
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    // An escaped "%2B" never reaches this line, so it stays a literal '+' even when plus_as_space
    // is set.
    out.push_back(plus_as_space && c == '+' ? ' ' : c);
  }
  return out;
}

QueryParams QueryParams::parse(std::string_view query) {
  QueryParams params;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    // Empty pairs, as in "a=1&&b=2", are skipped, and so is any key that decodes to nothing. A key
    // without '=' gets an empty value.
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    std::string key = percent_decode(pair.substr(0, eq), true);
    if (key.empty()) continue;
    std::string value =
        eq == std::string_view::npos ? std::string{} : percent_decode(pair.substr(eq + 1), true);
    params.items_.emplace_back(std::move(key), std::move(value));
  }
  return params;
}

std::optional<std::string_view> QueryParams::get(std::string_view key) const {
  // Searches from the end so that the last value wins.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (it->first == key) return std::string_view{it->second};
  }
  return std::nullopt;
}

std::vector<std::string_view> QueryParams::all(std::string_view key) const {
  std::vector<std::string_view> values;
  for (const auto& [k, v] : items_) {
    if (k == key) values.emplace_back(v);
  }
  return values;
}

std::pair<std::string_view, std::string_view> split_target(std::string_view target) {
  const auto q = target.find('?');
  if (q == std::string_view::npos) return {target, {}};
  return {target.substr(0, q), target.substr(q + 1)};
}

std::vector<std::string> split_path(std::string_view path) {
  std::vector<std::string> segments;
  // Strips one leading and one trailing slash. Both "/" and "" give no segments, while "/a//b"
  // gives "a", "" and "b", because inner empty segments are kept.
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) return segments;
  while (true) {
    const auto slash = path.find('/');
    segments.push_back(percent_decode(path.substr(0, slash)));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return segments;
}

}  // namespace tobaro::http
