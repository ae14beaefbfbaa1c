#pragma once

// The launch trace: one line per event, "[seconds.millis] message", appended
// to a file in the temporary directory and, once the data directory is
// known, to its logs/ copy. Neither file is ever truncated; a failed write
// is ignored so logging never stops the start-up.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/logging/logger.h"

namespace tobaro {

inline constexpr char kTempStartupLogName[] = "tobaro_standalone.log";
inline constexpr char kStartupLogName[] = "tobaro_startup.log";

struct StartupLogTarget {
  std::filesystem::path temp_dir;
  // Also gets each message at information level; may be null.
  std::shared_ptr<Logger> logger;
};

// Whole seconds since the epoch, ".", milliseconds on three digits;
// "0.000" for a clock set before the epoch.
std::string startup_stamp(std::chrono::system_clock::time_point when);

// "[" stamp "] " message "\n".
std::string startup_line(std::string_view stamp, std::string_view message);

// Appends the line to <temp_dir>/tobaro_standalone.log and, when `dir` is
// given, to <dir>/logs/tobaro_startup.log; each with one append call, so
// the launcher and its initialisation thread can write side by side.
void write_startup_log(const StartupLogTarget& target,
                       const std::optional<std::filesystem::path>& dir, std::string_view message);

}  // namespace tobaro
