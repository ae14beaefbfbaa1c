#pragma once

// The host's logging facility: level-filtered lines to standard output and to
// a size-capped log file. Thread-safe; a failed write is dropped, never thrown.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/result.h"

namespace tobaro {

enum class LogLevel { off = 0, error, warn, info, debug, trace };

inline constexpr std::string_view kAppLogTarget = "app_lib";
inline constexpr std::size_t kLogFileMaxBytes = 40000;

std::string format_log_line(std::chrono::system_clock::time_point when, LogLevel level,
                            std::string_view target, std::string_view message);

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(std::string_view line) = 0;
};

class StdoutSink final : public LogSink {
 public:
  void write(std::string_view line) override;
};

// Appends to <dir>/<file_name>; when the next line would push the file past
// `max_bytes`, the file becomes <file_name>.1 (replacing the previous one) and
// a fresh file starts, so at most two files of at most `max_bytes` exist.
class RotatingFileSink final : public LogSink {
 public:
  static result<std::unique_ptr<RotatingFileSink>> open(const std::filesystem::path& dir,
                                                        const std::string& file_name,
                                                        std::size_t max_bytes);
  ~RotatingFileSink() override;
  RotatingFileSink(const RotatingFileSink&) = delete;
  RotatingFileSink& operator=(const RotatingFileSink&) = delete;

  void write(std::string_view line) override;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path rotated_path() const;

 private:
  RotatingFileSink(std::filesystem::path path, std::FILE* file, std::size_t size,
                   std::size_t max_bytes);
  void rotate();

  std::filesystem::path path_;
  std::FILE* file_;
  std::size_t size_;
  std::size_t max_bytes_;
};

class Logger {
 public:
  Logger() = default;  // discards everything
  Logger(LogLevel max_level, std::vector<std::unique_ptr<LogSink>> sinks);

  bool enabled(LogLevel level) const;
  void log(LogLevel level, std::string_view target, std::string_view message);
  void info(std::string_view target, std::string_view message) {
    log(LogLevel::info, target, message);
  }
  void error(std::string_view target, std::string_view message) {
    log(LogLevel::error, target, message);
  }

 private:
  LogLevel max_level_ = LogLevel::off;
  std::mutex mutex_;
  std::vector<std::unique_ptr<LogSink>> sinks_;
};

}  // namespace tobaro
