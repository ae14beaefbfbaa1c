#pragma once

#include "app/config.hpp"

namespace tobaro::app {

// Binds the port, opens and migrates the database, then serves until SIGINT/SIGTERM.
int run_serve(const ServeConfig& config);

}  // namespace tobaro::app
