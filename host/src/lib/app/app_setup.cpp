/*
 * Sets up the application: the plugins first, then the local backend, whose launch outcome decides
 * what goes into managed state and what the share commands see. on_run_event acts at exit,
 * shutting the local service down before the backend slot's child process is stopped.
 */
#include "lib/app/app_setup.h"

#include "lib/app/exit_handler.h"
#include "lib/app/network_share_commands.h"
#include "lib/app/plugins.h"
#include "lib/backend/backend_process.h"
#include "lib/backend/local_service.h"
#include "lib/backend/startup_log.h"

namespace tobaro {

noresult setup_application(App& app) {
  // Logging goes first because set_logger replaces the shared logger, so the launcher and the
  // service below get the file-backed one.
  if (auto r = app.plugin(std::make_unique<LoggingPlugin>(LogLevel::info)); !r) return r;
  if (auto r = app.plugin(std::make_unique<UpdaterPlugin>()); !r) return r;
  if (auto r = app.plugin(std::make_unique<ProcessPlugin>()); !r) return r;
  LaunchOutcome launched =
      launch_local_backend(app.config().identifier, app.launch_inputs(), app.shared_logger());
  // The slot is managed in both branches, so the exit handler and the service below always find a
  // BackendProcess, empty when no server started.
  if (launched.server) {
    app.state().manage<BackendProcess>(std::move(*launched.server), launched.kind);
  } else {
    app.state().manage<BackendProcess>();
  }

  LocalService* service = nullptr;
  BackendProcess* slot = app.state().try_get<BackendProcess>();
  // The local service exists only when the launcher returned a recipe. AppState never removes a
  // value, so `slot` stays valid for the application's life.
  if (launched.recipe && slot != nullptr) {
    const std::filesystem::path data_dir = launched.recipe->layout.data_dir;
    const StartupLogTarget target{app.launch_inputs().temp_dir, app.shared_logger()};
    ShareState initial{launched.shared, std::nullopt};
    if (launched.shared_url) initial.address = till_address(*launched.shared_url);
    ServiceRuntime runtime = platform_service_runtime(data_dir);
    // An address list from the launch inputs replaces the one from the platform runtime.
    if (app.launch_inputs().network_addresses) {
      runtime.network_addresses = app.launch_inputs().network_addresses;
    }
    app.state().manage<LocalService>(std::move(*launched.recipe), std::move(initial), *slot,
                                     std::move(runtime),
                                     [target, data_dir](std::string_view message) {
                                       write_startup_log(target, data_dir, message);
                                     });
    service = app.state().try_get<LocalService>();
  }
  // Bound even when `service` is null, so the page's share calls get "unavailable" answers instead
  // of going unhandled.
  bind_network_share(app.engine(), service);
  return {};
}

void on_run_event(App& app, RunEvent event) {
  if (event != RunEvent::exit_requested) return;
  // A restart under way ends first, so the service the exit stops is the last one.
  if (auto* service = app.state().try_get<LocalService>()) service->shut_down();
  handle_exit_request(app.state(), app.logger());
}

}  // namespace tobaro
