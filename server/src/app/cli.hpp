#pragma once

#include <optional>

#include "app/config.hpp"

namespace tobaro::app {

struct ParsedCommandLine {
  std::optional<Command> command;  // absent: exit at once with `exit_code`
  int exit_code = kExitOk;
};

// Reads the command line and, where a flag is absent, the environment the desktop launcher
// sets (DB_DATABASE, LARAVEL_STORAGE_PATH). Problems are reported on stderr in French.
ParsedCommandLine parse_command_line(int argc, const char* const* argv);

}  // namespace tobaro::app
