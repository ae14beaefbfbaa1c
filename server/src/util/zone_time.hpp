#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tobaro::util {

// Offsets of named time zones ("Africa/Abidjan", "Africa/Lagos", ...), read from the system's
// zone files (/usr/share/zoneinfo). A shop's day is its own: a sale at 23:30 UTC in a shop one
// hour east of Greenwich belongs to the next day there. The C library's local time is a
// process-wide setting (TZ), unusable from concurrent requests for different shops, so the
// files are read here and kept, one parse per zone for the life of the process; lookups are
// thread-safe.

// Seconds east of UTC in `zone` at `unix_seconds`; none when the zone is unknown or its name
// is not a plain zone name (no path tricks reach the file system).
std::optional<std::int32_t> zone_offset(std::string_view zone, std::int64_t unix_seconds);

// The calendar day "YYYY-MM-DD" of an instant in `zone`; universal time when the zone is
// unknown, so a badly set shop still gets a sensible day.
std::string local_day(std::int64_t unix_seconds, std::string_view zone);

// The day "YYYY-MM-DD" of a civil day count since 1970-01-01, and back.
std::string day_of_days(std::int64_t days);
std::optional<std::int64_t> days_of_day(std::string_view day);

// "YYYY-MM-DDTHH:MM:SS.000Z" of an instant, as the service stores instants.
std::string utc_instant(std::int64_t unix_seconds);

// Where the zone files are read from; tests point it at their own folder. Not thread-safe:
// call it before any lookup.
void set_zone_directory(std::string directory);

}  // namespace tobaro::util
