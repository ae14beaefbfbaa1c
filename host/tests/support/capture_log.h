/*
 * A sink that copies every line it is given into a caller's vector, which must outlive it, and a
 * logger at information level that writes only there.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/logging/logger.h"

namespace tobaro::testing {

class CaptureSink final : public LogSink {
 public:
  explicit CaptureSink(std::vector<std::string>& lines) : lines_(lines) {}
  void write(std::string_view line) override { lines_.emplace_back(line); }

 private:
  std::vector<std::string>& lines_;
};

inline Logger capturing_logger(std::vector<std::string>& lines) {
  std::vector<std::unique_ptr<LogSink>> sinks;
  sinks.push_back(std::make_unique<CaptureSink>(lines));
  return Logger(LogLevel::info, std::move(sinks));
}

}  // namespace tobaro::testing
