#include "modules/catalog/stock_encoding.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "util/decimal.hpp"

namespace tobaro::catalog {

std::optional<std::int64_t> thousandths_from_json(const http::Json& value) {
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / util::kThousandth;
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(kLimit)) return std::nullopt;
    return static_cast<std::int64_t>(number) * util::kThousandth;
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number > kLimit || number < -kLimit) return std::nullopt;
    return number * util::kThousandth;
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    if (ec != std::errc{}) return std::nullopt;
    return util::parse_thousandths(std::string_view(buffer, end - buffer));
  }
  if (value.is_string()) return util::parse_thousandths(value.get_ref<const std::string&>());
  return std::nullopt;
}

http::Json thousandths_to_json(std::int64_t value) {
  if (value % util::kThousandth == 0) return value / util::kThousandth;
  // The double nearest to the exact decimal prints back as that decimal.
  const std::string text = util::format_thousandths(value);
  double number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

}  // namespace tobaro::catalog
