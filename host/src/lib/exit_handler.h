#pragma once

#include "lib/app_state.h"
#include "lib/logger.h"

namespace tobaro {

inline constexpr char kBackendStopMessage[] = "Arrêt du serveur PHP embarqué...";

// On an exit request: stops the local backend server if the slot holds one
// (kill, then reap), so no server outlives the application. Never vetoes the
// exit and never blocks on a poisoned lock.
void handle_exit_request(const AppState& state, Logger& logger);

}  // namespace tobaro
