#pragma once

#include <cstdint>

#include "http/json.hpp"

namespace tobaro::catalog {

// Thousandths as a JSON number: an integer when whole, else the exact decimal (2500 → 2.5).
http::Json thousandths_to_json(std::int64_t value);

}  // namespace tobaro::catalog
