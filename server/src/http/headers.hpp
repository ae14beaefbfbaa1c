/*
 * Stores HTTP header fields as an ordered list of name and value pairs, looked up by ASCII
 * case-insensitive name.
 */
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tobaro::http {

inline bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Only A–Z are folded; other bytes, accented letters included, must match exactly.
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Header fields in arrival order; names compare without case.
class Headers {
 public:
  std::optional<std::string_view> get(std::string_view name) const {
    for (const auto& [n, v] : fields_) {
      // Returns the first match; the view points into the stored value and may be invalidated by a
      // later set, add or erase.
      if (iequals(n, name)) return std::string_view{v};
    }
    return std::nullopt;
  }

  // Replaces every field of that name.
  void set(std::string_view name, std::string value) {
    // The new field goes to the end, so replacing a header moves it after fields added later.
    erase(name);
    fields_.emplace_back(std::string(name), std::move(value));
  }

  void add(std::string_view name, std::string value) {
    fields_.emplace_back(std::string(name), std::move(value));
  }

  void erase(std::string_view name) {
    std::erase_if(fields_, [&](const auto& f) { return iequals(f.first, name); });
  }

  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace tobaro::http
