/*
 * Measures how long the process has been running. On Linux it prefers the start time the kernel
 * records; otherwise it falls back to a steady-clock instant taken when this module's statics are
 * initialised.
 */
#include "lib/base/process_clock.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace tobaro {

namespace {

const auto kLoadedAt = std::chrono::steady_clock::now();

#if defined(__linux__)
// Field 22 of /proc/self/stat: start time in clock ticks after boot.
std::optional<std::chrono::milliseconds> from_proc() {
  std::ifstream in("/proc/self/stat");
  std::string stat;
  if (!std::getline(in, stat)) return std::nullopt;
  // Fields are counted from the last ')', since the name in parentheses may contain spaces. The
  // text two characters further on starts at field 3.
  auto close = stat.rfind(')');  // the command name may hold spaces
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long start_ticks = 0;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) start_ticks = std::strtoull(field.c_str(), nullptr, 10);
  }
  long ticks_per_second = sysconf(_SC_CLK_TCK);
  timespec now{};
  // A stat line shorter than 22 fields leaves start_ticks at 0, which falls back as well.
  if (start_ticks == 0 || ticks_per_second <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
    return std::nullopt;
  }
  long long now_ms = now.tv_sec * 1000LL + now.tv_nsec / 1000000;
  // Both values count from boot. With 100 ticks per second and start_ticks 250, the process began
  // 2500 ms after boot; at a boot clock of 10.000 s the result is 7500 ms.
  long long start_ms = static_cast<long long>(start_ticks * 1000ULL / ticks_per_second);
  if (now_ms < start_ms) return std::nullopt;
  return std::chrono::milliseconds(now_ms - start_ms);
}
#endif

}  // namespace

std::chrono::milliseconds elapsed_since_process_start() {
#if defined(__linux__)
  if (auto elapsed = from_proc()) return *elapsed;
#endif
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               kLoadedAt);
}

}  // namespace tobaro
