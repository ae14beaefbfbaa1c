#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tobaro::http {

// Decodes %XX escapes. A malformed escape is kept as it stands rather than refused:
// browsers and HTTP clients never produce one, and dropping characters would change
// what a search term means. `plus_as_space` applies the form-encoding rule of query strings.
std::string percent_decode(std::string_view text, bool plus_as_space = false);

// Query parameters in the order they arrived. A key repeated keeps every value;
// get() answers the last one, as the form-handling convention of web backends does.
class QueryParams {
 public:
  static QueryParams parse(std::string_view query);

  std::optional<std::string_view> get(std::string_view key) const;
  std::vector<std::string_view> all(std::string_view key) const;
  bool contains(std::string_view key) const { return get(key).has_value(); }
  const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

// Splits a request target into its path and its query (without the '?').
std::pair<std::string_view, std::string_view> split_target(std::string_view target);

// Splits an absolute path into decoded segments. Splitting happens before decoding so that
// an encoded slash stays inside its segment. A single trailing slash is ignored.
std::vector<std::string> split_path(std::string_view path);

}  // namespace tobaro::http
