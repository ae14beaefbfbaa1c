#include "util/amount_text.hpp"

#include <fmt/format.h>

namespace tobaro::util {

std::string group_thousands(std::int64_t value) {
  // Through the unsigned magnitude, so the most negative value has one too.
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  const std::string plain = std::to_string(magnitude);
  std::string out = negative ? "-" : "";
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (i > 0 && (plain.size() - i) % 3 == 0) out += kGroupSeparator;
    out += plain[i];
  }
  return out;
}

std::string money(std::int64_t francs, std::string_view unit) {
  return fmt::format("{} {}", group_thousands(francs), unit);
}

}  // namespace tobaro::util
