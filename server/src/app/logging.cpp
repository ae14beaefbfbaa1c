/*
 * Configures one stderr logger named "tobaro" and makes it the process default; a repeated call
 * reuses the logger already registered.
 */
#include "app/logging.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace tobaro::app {

void setup_logging(spdlog::level::level_enum level) {
  auto logger = spdlog::get("tobaro");
  if (!logger) logger = spdlog::stderr_color_mt("tobaro");
  logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%^%l%$] %v");
  logger->set_level(level);
  // Lines at info and above are flushed at once.
  logger->flush_on(spdlog::level::info);
  spdlog::set_default_logger(logger);
}

}  // namespace tobaro::app
