/*
 * Reads the system clock as Unix seconds or as the UTC calendar date, and parses and shifts
 * "YYYY-MM-DD" days and "YYYY-MM-DDTHH:MM:SS" instants through std::chrono calendar types.
 * valid_day_year is the gate. It checks the fixed shape, the all-digit fields and that the day
 * exists. parse_day, and through it add_days and unix_seconds_of, builds a date only after that
 * check passes.
 */
#include "util/time.hpp"

#include <fmt/format.h>

#include <chrono>

namespace tobaro::util {

std::int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int current_year_utc() {
  // Flooring the system clock to days gives the UTC date, since system_clock counts Unix time.
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int>(std::chrono::year_month_day(today).year());
}

std::string today_utc() {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day ymd(today);
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
}

namespace {

std::optional<std::chrono::sys_days> parse_day(std::string_view day) {
  if (!valid_day_year(day)) return std::nullopt;
  // valid_day_year has already checked every digit, so plain digit arithmetic needs no further
  // test.
  const int y = (day[0] - '0') * 1000 + (day[1] - '0') * 100 + (day[2] - '0') * 10 + (day[3] - '0');
  const unsigned m = static_cast<unsigned>((day[5] - '0') * 10 + (day[6] - '0'));
  const unsigned d = static_cast<unsigned>((day[8] - '0') * 10 + (day[9] - '0'));
  return std::chrono::sys_days(std::chrono::year_month_day{
      std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)});
}

int two_digits(std::string_view text, std::size_t at) {
  if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' ||
      text[at + 1] > '9') {
    return -1;
  }
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

}  // namespace

std::optional<std::string> add_days(std::string_view day, int days) {
  const auto parsed = parse_day(day);
  if (!parsed) return std::nullopt;
  // Arithmetic on sys_days carries across months and years: 2024-02-28 plus 2 gives 2024-03-01.
  const std::chrono::year_month_day ymd(*parsed + std::chrono::days(days));
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
}

std::optional<std::int64_t> unix_seconds_of(std::string_view instant) {
  // Only the first 19 characters are read; a fraction or 'Z' after them does not change the
  // result.
  if (instant.size() < 19 || (instant[10] != 'T' && instant[10] != ' ') || instant[13] != ':' ||
      instant[16] != ':') {
    return std::nullopt;
  }
  const auto day = parse_day(instant.substr(0, 10));
  const int h = two_digits(instant, 11), m = two_digits(instant, 14), s = two_digits(instant, 17);
  // A second of 60 is accepted and runs into the next minute: 23:59:60 gives 86400 seconds into
  // the day, equal to the next day's midnight.
  if (!day || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 60) return std::nullopt;
  // Days since the epoch times 86400, plus the time of day: 1970-01-02T00:00:01 gives 86401.
  return day->time_since_epoch().count() * 86400 + h * 3600 + m * 60 + s;
}

std::optional<int> valid_day_year(std::string_view day) {
  if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
  // A non-digit yields -1 so that the caller refuses the field.
  auto number = [&](std::size_t from, std::size_t count) -> int {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (day[i] < '0' || day[i] > '9') return -1;
      value = value * 10 + (day[i] - '0');
    }
    return value;
  };
  const int y = number(0, 4);
  const int m = number(5, 2);
  const int d = number(8, 2);
  if (y < 0 || m < 0 || d < 0) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m),
                                        std::chrono::day(d)};
  // ok() checks the month is 1 to 12 and the day fits that month, leap years included.
  if (!ymd.ok()) return std::nullopt;
  return y;
}

}  // namespace tobaro::util
