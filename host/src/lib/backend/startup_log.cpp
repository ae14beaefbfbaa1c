/*
 * Formats launch-trace lines and appends each one to the temporary-directory log, to the data
 * directory's logs copy when that directory is known, and to the logger.
 */
#include "lib/backend/startup_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

namespace tobaro {

namespace fs = std::filesystem;

namespace {

// Opens, writes once and closes on every call. A file that cannot be opened or written is skipped
// silently. O_APPEND makes each line a single append even when two writers share the file.
void append_line(const fs::path& file, std::string_view line) {
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace

// For 1234567 ms since the epoch the stamp is "1234.567". The remainder is zero-padded to three
// digits, so 1234005 ms gives "1234.005".
std::string startup_stamp(std::chrono::system_clock::time_point when) {
  auto since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch());
  if (since_epoch.count() < 0) return "0.000";
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%lld.%03lld",
                static_cast<long long>(since_epoch.count() / 1000),
                static_cast<long long>(since_epoch.count() % 1000));
  return stamp;
}

std::string startup_line(std::string_view stamp, std::string_view message) {
  std::string line = "[";
  line += stamp;
  line += "] ";
  line += message;
  line += '\n';
  return line;
}

void write_startup_log(const StartupLogTarget& target, const std::optional<fs::path>& dir,
                       std::string_view message) {
  std::string line = startup_line(startup_stamp(std::chrono::system_clock::now()), message);
  append_line(target.temp_dir / kTempStartupLogName, line);
  if (dir) {
    std::error_code ec;
    // The logs folder is created on every call and its errors are ignored; if it cannot be made,
    // the append below just fails.
    fs::create_directories(*dir / "logs", ec);
    append_line(*dir / "logs" / kStartupLogName, line);
  }
  // The logger gets the bare message, without the stamp.
  if (target.logger && target.logger->enabled(LogLevel::info)) {
    target.logger->info(kAppLogTarget, message);
  }
}

}  // namespace tobaro
