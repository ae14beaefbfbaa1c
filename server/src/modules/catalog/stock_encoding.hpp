#pragma once

#include <cstdint>
#include <optional>

#include "http/json.hpp"

namespace tobaro::catalog {

// A quantity from a JSON body, in thousandths: an integer, a decimal number or its text.
// A decimal number is read back through its shortest decimal writing, so 2.7 is 2700 exactly
// and 0.0005 is refused (more than three decimals), never rounded in binary.
std::optional<std::int64_t> thousandths_from_json(const http::Json& value);

// Thousandths as a JSON number: an integer when whole, else the exact decimal (2500 → 2.5).
http::Json thousandths_to_json(std::int64_t value);

}  // namespace tobaro::catalog
