#pragma once

#include "app/config.hpp"

namespace tobaro::app {

// Creates or migrates the schema and seeds reference data, then returns. Idempotent: the
// desktop launcher runs it at every start, while the service may already be serving.
int run_init_standalone(const InitConfig& config);

}  // namespace tobaro::app
