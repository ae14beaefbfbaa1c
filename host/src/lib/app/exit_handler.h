#pragma once

#include <string_view>

#include "lib/app/app_state.h"
#include "lib/backend/backend_layout.h"
#include "lib/logging/logger.h"

namespace tobaro {

inline constexpr char kBackendStopMessage[] = "Arrêt du serveur PHP embarqué...";
inline constexpr char kLocalServiceStopMessage[] = "Arrêt du serveur local embarqué...";

std::string_view backend_stop_message(BackendKind kind);

// On an exit request: stops the local backend server if the slot holds one
// (kill, then reap), so no server outlives the application. Never vetoes the
// exit and never blocks on a poisoned lock.
void handle_exit_request(const AppState& state, Logger& logger);

}  // namespace tobaro
