#pragma once

#include <memory>

#include "lib/window/engine.h"

namespace tobaro {

// Creates the window shell of the platform this binary was built for; each
// platform library (platform/gtk, ...) defines it.
result<std::unique_ptr<Engine>> create_platform_engine(const EngineOptions& options);

}  // namespace tobaro
