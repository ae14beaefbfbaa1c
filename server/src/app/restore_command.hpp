#pragma once

#include "app/config.hpp"

namespace tobaro::app {

// Loads a backup into a new database file; prints what was restored, or the French reason on
// stderr and exits 1 with nothing written.
int run_restore(const RestoreConfig& config);

}  // namespace tobaro::app
