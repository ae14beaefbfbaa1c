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

// `day` ("YYYY-MM-DD", valid) moved by `days`; nullopt for a day that does not exist.
std::optional<std::string> add_days(std::string_view day, int days);

// Unix seconds of an instant written "YYYY-MM-DDTHH:MM:SS[.fff]Z" (or with a space), as the
// service stores them; nullopt when unreadable.
std::optional<std::int64_t> unix_seconds_of(std::string_view instant);

}  // namespace tobaro::util
