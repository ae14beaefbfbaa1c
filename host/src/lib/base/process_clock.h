#pragma once

#include <chrono>

namespace tobaro {

// Time since the process started (from the kernel's record where it has one,
// so library loading counts too); otherwise since this module was loaded.
std::chrono::milliseconds elapsed_since_process_start();

}  // namespace tobaro
