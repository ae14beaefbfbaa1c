#include "lib/app/app_setup.h"

#include "lib/app/exit_handler.h"
#include "lib/app/plugins.h"
#include "lib/backend/backend_process.h"

namespace tobaro {

noresult setup_application(App& app) {
  if (auto r = app.plugin(std::make_unique<LoggingPlugin>(LogLevel::info)); !r) return r;
  if (auto r = app.plugin(std::make_unique<UpdaterPlugin>()); !r) return r;
  if (auto r = app.plugin(std::make_unique<ProcessPlugin>()); !r) return r;
  LaunchOutcome launched =
      launch_local_backend(app.config().identifier, app.launch_inputs(), app.shared_logger());
  if (launched.server) {
    app.state().manage<BackendProcess>(std::move(*launched.server), launched.kind);
  } else {
    app.state().manage<BackendProcess>();
  }
  return {};
}

void on_run_event(App& app, RunEvent event) {
  if (event == RunEvent::exit_requested) handle_exit_request(app.state(), app.logger());
}

}  // namespace tobaro
