#include "lib/app/exit_handler.h"

#include "lib/backend/backend_process.h"

namespace tobaro {

std::string_view backend_stop_message(BackendKind kind) {
  return kind == BackendKind::php ? kBackendStopMessage : kLocalServiceStopMessage;
}

void handle_exit_request(const AppState& state, Logger& logger) {
  BackendProcess* slot = state.try_get<BackendProcess>();
  if (slot == nullptr) return;
  auto guard = slot->lock();
  if (!guard) return;

  // Taking the child out makes a second exit request find nothing to stop.
  std::optional<ChildProcess> child = guard->take();
  if (!child) return;

  logger.info(kAppLogTarget, backend_stop_message(guard->kind()));
  (void)child->kill();
  (void)child->wait();
  child->close_streams();
}

}  // namespace tobaro
