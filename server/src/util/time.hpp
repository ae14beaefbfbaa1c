#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tobaro::util {

// Seconds since the Unix epoch, from the system clock.
std::int64_t unix_now();

// The calendar year and day of the current instant in universal time.
int current_year_utc();
std::string today_utc();  // "YYYY-MM-DD"

// A calendar day "YYYY-MM-DD" that exists (2024-02-29 yes, 2025-02-29 no); its year when valid.
std::optional<int> valid_day_year(std::string_view day);

}  // namespace tobaro::util
