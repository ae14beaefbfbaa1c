#pragma once

#include <string_view>

namespace tobaro::app {

// Set by the build from the project version.
inline constexpr std::string_view kVersion = TOBARO_VERSION;

}  // namespace tobaro::app
