#include "modules/catalog/stock_encoding.hpp"

#include <charconv>
#include <string>

#include "util/decimal.hpp"

namespace tobaro::catalog {

http::Json thousandths_to_json(std::int64_t value) {
  if (value % util::kThousandth == 0) return value / util::kThousandth;
  // The double nearest to the exact decimal prints back as that decimal.
  const std::string text = util::format_thousandths(value);
  double number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

}  // namespace tobaro::catalog
