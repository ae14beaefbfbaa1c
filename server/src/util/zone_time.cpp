/*
 * Works out UTC offsets and local calendar days from the system's TZif zone files, and converts
 * between day counts, "YYYY-MM-DD" texts and UTC instant texts. zone_offset checks the name and
 * loads the zone once through a cache guarded by a mutex. parse_zone reads the 64-bit block of a
 * version 2 or later file and its footer rule. The offset in force is then found by binary search
 * over the transitions, and local_day adds it before cutting the instant into days. Zones are
 * cached by name, so set_zone_directory changes only what later misses read.
 */
#include "util/zone_time.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tobaro::util {
namespace {

struct Zone {
  std::vector<std::int64_t> transitions;   // instants, ascending
  std::vector<std::int32_t> offsets;       // the offset in force from each transition
  std::int32_t before_first = 0;           // before any transition
  std::optional<std::int32_t> after_last;  // from the footer rule, when it has no summer time
};

std::string& zone_directory() {
  static std::string directory = "/usr/share/zoneinfo";
  return directory;
}

bool plain_zone_name(std::string_view name) {
  // Refuses absolute names, ".." anywhere, and any character other than letters, digits, '/', '_',
  // '-' and '+'. The joined path text therefore cannot climb out of the zone directory.
  if (name.empty() || name.size() > 64 || name.front() == '/') return false;
  for (const char ch : name) {
    const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                    (ch >= '0' && ch <= '9') || ch == '/' || ch == '_' || ch == '-' || ch == '+';
    if (!ok) return false;
  }
  return name.find("..") == std::string_view::npos;
}

std::int64_t big_endian(const unsigned char* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  // Four-byte fields are signed 32-bit: 0xFFFFFFFF reads as -1, not 4294967295.
  if (bytes == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return static_cast<std::int64_t>(value);
}

// "<abbr>offset" with no summer rule: the POSIX offset is west-positive ("WAT-1" is UTC+1).
std::optional<std::int32_t> footer_offset(std::string_view rule) {
  std::size_t i = 0;
  // Angle-bracket abbreviations such as "<+01>" may hold signs and digits, so they are skipped
  // whole up to '>' rather than scanned as letters.
  if (i < rule.size() && rule[i] == '<') {
    i = rule.find('>');
    if (i == std::string_view::npos) return std::nullopt;
    ++i;
  } else {
    while (i < rule.size() &&
           ((rule[i] >= 'A' && rule[i] <= 'Z') || (rule[i] >= 'a' && rule[i] <= 'z')))
      ++i;
  }
  int sign = 1;
  if (i < rule.size() && (rule[i] == '+' || rule[i] == '-')) sign = rule[i++] == '-' ? -1 : 1;
  int parts[3] = {0, 0, 0};
  int part = 0;
  bool digits = false;
  for (; i < rule.size(); ++i) {
    const char ch = rule[i];
    if (ch >= '0' && ch <= '9') {
      parts[part] = parts[part] * 10 + (ch - '0');
      digits = true;
    } else if (ch == ':' && part < 2) {
      ++part;
    } else {
      // Anything after the offset, such as a summer-time abbreviation, leaves after_last empty.
      return std::nullopt;  // a summer-time rule follows: the transitions decide
    }
  }
  if (!digits) return std::nullopt;
  // Negated because POSIX counts west as positive: "EST5" gives sign 1 and 5×3600, returned as
  // -18000.
  return -sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
}

// Reads a TZif file (RFC 8536), using the 64-bit block when the file has one.
std::optional<Zone> parse_zone(const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  struct Header {
    std::int64_t isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt;
  };
  const auto header_at = [&](std::size_t at) -> std::optional<Header> {
    // 44 is the fixed header size. The six counts start at byte 20, after the magic, the version
    // byte and 15 reserved bytes.
    if (at + 44 > size || bytes.compare(at, 4, "TZif") != 0) return std::nullopt;
    const unsigned char* p = data + at + 20;
    return Header{big_endian(p, 4),      big_endian(p + 4, 4),  big_endian(p + 8, 4),
                  big_endian(p + 12, 4), big_endian(p + 16, 4), big_endian(p + 20, 4)};
  };
  // The size of one data block, in file order: transition times, one-byte type indices, six-byte
  // type records, abbreviation characters, leap records (a time plus a four-byte correction), then
  // the standard/wall and UT/local flags.
  const auto block_size = [](const Header& h, int time_size) {
    return h.timecnt * time_size + h.timecnt + h.typecnt * 6 + h.charcnt +
           h.leapcnt * (time_size + 4) + h.isstdcnt + h.isutcnt;
  };
  auto header = header_at(0);
  if (!header) return std::nullopt;
  std::size_t at = 44;
  int time_size = 4;
  const char version = size > 4 ? bytes[4] : 0;
  // Version 2 and later files follow the 32-bit block with a second header and a block of 64-bit
  // times. The first block is skipped and the second one read.
  if (version >= '2') {
    at += static_cast<std::size_t>(block_size(*header, 4));
    header = header_at(at);
    if (!header) return std::nullopt;
    at += 44;
    time_size = 8;
  }
  const Header h = *header;
  // At least one type is needed, because before_first reads type 0. The whole block must fit in
  // the file before any pointer into it is used.
  if (h.typecnt <= 0 || h.timecnt < 0 || at + block_size(h, time_size) > size) return std::nullopt;
  const unsigned char* times = data + at;
  const unsigned char* indices = times + h.timecnt * time_size;
  const unsigned char* types = indices + h.timecnt;
  const auto type_offset = [&](std::int64_t index) -> std::optional<std::int32_t> {
    if (index < 0 || index >= h.typecnt) return std::nullopt;
    return static_cast<std::int32_t>(big_endian(types + index * 6, 4));
  };
  Zone zone;
  for (std::int64_t i = 0; i < h.timecnt; ++i) {
    // Each transition must name an existing type, otherwise the whole file is refused.
    const auto offset = type_offset(indices[i]);
    if (!offset) return std::nullopt;
    zone.transitions.push_back(big_endian(times + i * time_size, time_size));
    zone.offsets.push_back(*offset);
  }
  // Before the first transition: the first standard-time type, else type 0.
  zone.before_first = *type_offset(0);
  for (std::int64_t t = 0; t < h.typecnt; ++t) {
    // Byte 4 of a type record is its daylight-saving flag; the first type with zero is taken as
    // standard time.
    if (types[t * 6 + 4] == 0) {
      zone.before_first = *type_offset(t);
      break;
    }
  }
  if (time_size == 8) {
    const std::size_t footer = at + static_cast<std::size_t>(block_size(h, time_size));
    // The footer is the POSIX rule between two newlines just after the 64-bit block. When it is
    // absent or unreadable, after_last stays empty.
    if (footer < size && bytes[footer] == '\n') {
      const std::size_t end = bytes.find('\n', footer + 1);
      if (end != std::string::npos) {
        zone.after_last =
            footer_offset(std::string_view(bytes).substr(footer + 1, end - footer - 1));
      }
    }
  }
  return zone;
}

std::shared_ptr<const Zone> load_zone(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const Zone>, std::less<>> zones;
  // One lock covers the lookup, the file read and the parse, so concurrent first calls for a zone
  // read its file once.
  std::lock_guard lock(mutex);
  if (const auto it = zones.find(name); it != zones.end()) return it->second;
  std::shared_ptr<const Zone> zone;
  std::ifstream file(zone_directory() + "/" + std::string(name), std::ios::binary);
  if (file) {
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (auto parsed = parse_zone(bytes)) zone = std::make_shared<const Zone>(std::move(*parsed));
  }
  // The null entry makes later calls for a missing or unparsable file return at once without
  // reopening it.
  zones.emplace(std::string(name), zone);  // an unknown zone is remembered as unknown too
  return zone;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the previous year and the leap
  // day falls last.
  y -= m <= 2;
  // An era is a 400-year cycle of 146097 days. Subtracting 399 floors the division for negative
  // years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 shifts the count so that 1970-01-01 is day 0. Trace: y=1969, era 4, yoe 369, doy 306,
  // doe 135080, 4×146097 + 135080 − 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  // Rounds toward minus infinity: floor_div(-1, 86400) is -1 where plain division gives 0, so the
  // second before the epoch falls on 1969-12-31.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

void set_zone_directory(std::string directory) { zone_directory() = std::move(directory); }

std::optional<std::int32_t> zone_offset(std::string_view name, std::int64_t unix_seconds) {
  // The UTC names are answered without reading any file.
  if (name == "UTC" || name == "Etc/UTC") return 0;
  if (!plain_zone_name(name)) return std::nullopt;
  const auto zone = load_zone(name);
  if (!zone) return std::nullopt;
  const auto& t = zone->transitions;
  // With no transitions at all, the footer offset decides when there is one. Instants before the
  // first transition use before_first.
  if (t.empty() || unix_seconds < t.front()) {
    return t.empty() && zone->after_last ? *zone->after_last : zone->before_first;
  }
  // Past the last transition a fixed footer offset wins. When the footer has a summer rule,
  // after_last is empty and the last transition's offset stands.
  if (unix_seconds >= t.back() && zone->after_last) return *zone->after_last;
  const auto it = std::upper_bound(t.begin(), t.end(), unix_seconds);
  // upper_bound finds the first transition later than the instant, and the one before it is in
  // force. An instant equal to a transition takes that transition's offset. The index is at least
  // 1 because the instant is not before the first transition.
  return zone->offsets[static_cast<std::size_t>(it - t.begin()) - 1];
}

std::string day_of_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The year of the era, corrected for the leap days of the 4-, 100- and 400-year positions.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // Months 11 and 12 of the March-based count are January and February, so they add one to the
  // year.
  return fmt::format("{:04}-{:02}-{:02}", y + (m <= 2), m, d);
}

std::optional<std::int64_t> days_of_day(std::string_view day) {
  if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8};
  const std::size_t lengths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p) {
    for (std::size_t i = 0; i < lengths[p]; ++i) {
      const char ch = day[starts[p] + i];
      if (ch < '0' || ch > '9') return std::nullopt;
      parts[p] = parts[p] * 10 + (ch - '0');
    }
  }
  if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31) return std::nullopt;
  const std::int64_t days =
      days_from_civil(parts[0], static_cast<unsigned>(parts[1]), static_cast<unsigned>(parts[2]));
  // The round trip refuses days that do not exist: 2025-02-30 prints back as 2025-03-02 and no
  // longer matches.
  if (day_of_days(days) != day) return std::nullopt;  // 31 April and the like
  return days;
}

std::string utc_instant(std::int64_t unix_seconds) {
  const std::int64_t days = floor_div(unix_seconds, 86400);
  const std::int64_t rest = unix_seconds - days * 86400;
  // Seconds are whole, so the milliseconds are always ".000"; floor_div keeps rest in 0 to 86399
  // for instants before the epoch too.
  return fmt::format("{}T{:02}:{:02}:{:02}.000Z", day_of_days(days), rest / 3600, rest / 60 % 60,
                     rest % 60);
}

std::string local_day(std::int64_t unix_seconds, std::string_view zone) {
  // An unknown zone counts as UTC. With an offset of 3600, 23:30 UTC already falls on the next
  // local day.
  const std::int32_t offset = zone_offset(zone, unix_seconds).value_or(0);
  return day_of_days(floor_div(unix_seconds + offset, 86400));
}

}  // namespace tobaro::util
