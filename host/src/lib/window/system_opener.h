#pragma once

// Hands an address to the desktop (its browser, mail program or dialler)
// through the freedesktop opener. The address travels as one argument of an
// argument vector: no shell ever reads it.

#include <string>
#include <string_view>
#include <vector>

#include "lib/base/result.h"

namespace tobaro {

inline constexpr char kSystemOpenerProgram[] = "xdg-open";

// The opener's argument vector for `url`, or a refusal for anything but an
// http, https, mailto or tel address.
result<std::vector<std::string>> system_opener_command(std::string_view url);

// Starts the opener and returns at once; the opener is reaped on a thread of
// its own so a slow browser start never holds the window.
noresult open_in_system_browser(std::string_view url);

}  // namespace tobaro
