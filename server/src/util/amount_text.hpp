#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tobaro::util {

// Between groups of thousands: NARROW NO-BREAK SPACE, so an amount never breaks over lines.
inline constexpr std::string_view kGroupSeparator = "\u202F";

// A whole number with its thousands grouped: 1234567 → "1 234 567", -1000 → "-1 000".
std::string group_thousands(std::int64_t value);

// An amount followed by its unit: 2500 → "2 500 FCFA" (unit "F" on narrow columns).
std::string money(std::int64_t francs, std::string_view unit = "FCFA");

}  // namespace tobaro::util
