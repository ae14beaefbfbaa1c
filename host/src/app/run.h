#pragma once

namespace tobaro {

// Builds and runs the application; the process ends when the loop does.
[[noreturn]] void run();

}  // namespace tobaro
