// Shop days from the system's zone files: the offset in force at the instant, read from the
// file, not from the process's own zone.
#include "util/zone_time.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tobaro::util {
namespace {

// 2025-03-10T23:30:00Z.
constexpr std::int64_t kLateEvening = 1741649400;

TEST(ZoneTimeTest, TheShopDayFollowsTheZoneOffset) {
  struct Case {
    const char* zone;
    std::int64_t at;
    const char* day;
  };
  const Case cases[] = {
      {"UTC", kLateEvening, "2025-03-10"},
      {"Africa/Abidjan", kLateEvening, "2025-03-10"},       // UTC+0 all year
      {"Africa/Lagos", kLateEvening, "2025-03-11"},         // UTC+1: already the next day
      {"Africa/Lagos", kLateEvening - 1800, "2025-03-11"},  // local midnight
      {"Africa/Lagos", kLateEvening - 1801, "2025-03-10"},
      {"America/Port-au-Prince", kLateEvening, "2025-03-10"},
      {"Inconnue/Zone", kLateEvening, "2025-03-10"},  // unknown: universal time
      {"../../etc/passwd", kLateEvening, "2025-03-10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    EXPECT_EQ(local_day(c.at, c.zone), c.day);
  }
}

TEST(ZoneTimeTest, OffsetsAreReadFromTheFileIncludingSummerTime) {
  EXPECT_EQ(zone_offset("Africa/Lagos", kLateEvening), 3600);
  EXPECT_EQ(zone_offset("Africa/Dakar", kLateEvening), 0);
  // A zone with summer time proves the transitions are read: Paris in January and July.
  EXPECT_EQ(zone_offset("Europe/Paris", 1736942400), 3600);  // 2025-01-15
  EXPECT_EQ(zone_offset("Europe/Paris", 1752580800), 7200);  // 2025-07-15
  // Beyond the file's last transition the footer rule decides.
  EXPECT_EQ(zone_offset("Africa/Lagos", 4102444800), 3600);  // 2100-01-01
  EXPECT_EQ(zone_offset("Inconnue/Zone", 0), std::nullopt);
  EXPECT_EQ(zone_offset("/etc/passwd", 0), std::nullopt);
  EXPECT_EQ(zone_offset("Africa/../../etc/passwd", 0), std::nullopt);
}

TEST(ZoneTimeTest, DaysAndInstantsRoundTrip) {
  for (const char* day : {"1970-01-01", "2000-02-29", "2024-12-31", "2025-03-01", "1969-12-31"}) {
    SCOPED_TRACE(day);
    const auto days = days_of_day(day);
    ASSERT_TRUE(days);
    EXPECT_EQ(day_of_days(*days), day);
  }
  EXPECT_EQ(days_of_day("1970-01-02"), 1);
  EXPECT_EQ(days_of_day("2025-02-29"), std::nullopt);
  EXPECT_EQ(days_of_day("2025-04-31"), std::nullopt);
  EXPECT_EQ(days_of_day("2025-1-01"), std::nullopt);
  EXPECT_EQ(utc_instant(kLateEvening), "2025-03-10T23:30:00.000Z");
  EXPECT_EQ(utc_instant(-1), "1969-12-31T23:59:59.000Z");
}

TEST(ZoneTimeTest, ConcurrentLookupsAgree) {
  std::vector<std::thread> threads;
  std::vector<std::string> days(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&days, i] {
      for (int n = 0; n < 200; ++n)
        days[i] = local_day(kLateEvening, i % 2 ? "Africa/Lagos" : "Africa/Accra");
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(days[i], i % 2 ? "2025-03-11" : "2025-03-10");
}

}  // namespace
}  // namespace tobaro::util
