#pragma once

#include <spdlog/common.h>

namespace tobaro::app {

// One logger to stderr: the desktop launcher redirects it into its log files. Log lines
// never carry request headers or bodies, so tokens and passwords cannot leak into them.
void setup_logging(spdlog::level::level_enum level);

}  // namespace tobaro::app
