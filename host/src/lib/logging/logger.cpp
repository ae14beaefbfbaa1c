/*
 * Formats log lines and fans them out to sinks. Logger::log filters by level and formats each line
 * once with the current local time. It then writes the same line to every sink under a mutex, so
 * lines from different threads never interleave. StdoutSink flushes after each line.
 * RotatingFileSink keeps its own count of the file's size and rotates to a ".1" file before a line
 * would take it past the cap.
 */
#include "lib/logging/logger.h"

#include <ctime>
#include <system_error>

namespace tobaro {

namespace fs = std::filesystem;

namespace {

std::string_view level_name(LogLevel level) {
  switch (level) {
    case LogLevel::error:
      return "ERROR";
    case LogLevel::warn:
      return "WARN";
    case LogLevel::info:
      return "INFO";
    case LogLevel::debug:
      return "DEBUG";
    case LogLevel::trace:
      return "TRACE";
    case LogLevel::off:
      break;
  }
  // Both off and any value outside the enumerators print as OFF.
  return "OFF";
}

// Cuts at a character boundary so an oversized line stays valid UTF-8.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t cut = max_bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

}  // namespace

std::string format_log_line(std::chrono::system_clock::time_point when, LogLevel level,
                            std::string_view target, std::string_view message) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  // localtime_r fills a caller-owned tm, which matters because formatting runs before the logger's
  // lock is taken.
  localtime_r(&seconds, &local);
  char stamp[32];
  // The stamp has a fixed 22 characters, which fit the 32-byte buffer.
  std::strftime(stamp, sizeof stamp, "[%Y-%m-%d][%H:%M:%S]", &local);

  std::string line(stamp);
  line += '[';
  line += target;
  line += "][";
  line += level_name(level);
  line += "] ";
  line += message;
  line += '\n';
  return line;
}

void StdoutSink::write(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

result<std::unique_ptr<RotatingFileSink>> RotatingFileSink::open(const fs::path& dir,
                                                                 const std::string& file_name,
                                                                 std::size_t max_bytes) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail("Dossier des journaux impossible à créer : " + dir.string());
  fs::path path = dir / file_name;
  // Append mode keeps the lines of earlier runs. The size counter starts from the position ftell
  // reports.
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return fail("Fichier journal impossible à ouvrir : " + path.string());
  std::size_t size = static_cast<std::size_t>(std::ftell(file));
  return std::unique_ptr<RotatingFileSink>(new RotatingFileSink(path, file, size, max_bytes));
}

RotatingFileSink::RotatingFileSink(fs::path path, std::FILE* file, std::size_t size,
                                   std::size_t max_bytes)
    : path_(std::move(path)), file_(file), size_(size), max_bytes_(max_bytes) {}

RotatingFileSink::~RotatingFileSink() {
  if (file_ != nullptr) std::fclose(file_);
}

fs::path RotatingFileSink::rotated_path() const {
  fs::path rotated = path_;
  rotated += ".1";
  return rotated;
}

void RotatingFileSink::rotate() {
  if (file_ != nullptr) std::fclose(file_);
  std::error_code ec;
  // The rename's error is ignored, and reopening with "wb" truncates the file if it is still
  // there.
  fs::rename(path_, rotated_path(), ec);
  // If reopening fails, file_ stays null and write drops every later line.
  file_ = std::fopen(path_.c_str(), "wb");
  size_ = 0;
}

void RotatingFileSink::write(std::string_view line) {
  std::string cut;
  if (line.size() > max_bytes_ && max_bytes_ > 1) {
    // A single line longer than the cap is cut to max_bytes - 1 bytes plus a newline, so on its
    // own it can fill a file. For example, with the cap at 40000, a 50000-byte line keeps 39999
    // bytes and '\n'.
    cut = std::string(utf8_prefix(line, max_bytes_ - 1)) + '\n';
    line = cut;
  }
  // An empty file is never rotated, so a line that alone reaches the cap is still written. As an
  // example, at size 39990 a 20-byte line would exceed 40000 and causes a rotation first.
  if (size_ > 0 && size_ + line.size() > max_bytes_) rotate();
  if (file_ == nullptr) return;
  std::size_t written = std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
  // Only the bytes actually written are counted, so a short write does not inflate the size.
  size_ += written;
}

Logger::Logger(LogLevel max_level, std::vector<std::unique_ptr<LogSink>> sinks)
    : max_level_(max_level), sinks_(std::move(sinks)) {}

// Levels rise in verbosity, so a maximum of info lets error, warn and info through. A maximum of
// off admits nothing, and off is never itself loggable.
bool Logger::enabled(LogLevel level) const { return level != LogLevel::off && level <= max_level_; }

void Logger::log(LogLevel level, std::string_view target, std::string_view message) {
  if (!enabled(level)) return;
  std::string line = format_log_line(std::chrono::system_clock::now(), level, target, message);
  // Formatting happens before the lock is taken; only the sink writes are serialized.
  std::lock_guard lock(mutex_);
  for (auto& sink : sinks_) sink->write(line);
}

}  // namespace tobaro
