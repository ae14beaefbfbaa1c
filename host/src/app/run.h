#pragma once

namespace tobaro {

// Builds and runs the application; the process ends when the loop does.
[[noreturn]] void run();

// "tobaro --partager-reseau=oui|non": records the setting in this edition's
// data directory, without a window; the exit status of the program.
int run_network_share_switch(const char* argument);

}  // namespace tobaro
