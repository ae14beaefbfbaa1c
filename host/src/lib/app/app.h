#pragma once

// The application: context, managed state, plugins, logging and the one
// window, put together by AppBuilder and driven by run().

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app/app_context.h"
#include "lib/app/app_state.h"
#include "lib/backend/backend_launcher.h"
#include "lib/base/result.h"
#include "lib/config/app_paths.h"
#include "lib/logging/logger.h"
#include "lib/window/engine.h"

namespace tobaro {

class App;

enum class RunEvent { ready, exit_requested, exit };

using SetupHook = std::function<noresult(App&)>;
using RunEventHandler = std::function<void(App&, RunEvent)>;

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  virtual noresult setup(App& app) = 0;
};

class App {
 public:
  App(AppContext context, AppPaths paths, LaunchInputs launch, std::unique_ptr<Engine> engine,
      SetupHook setup, UpdateSource update_source = built_update_source());

  const AppContext& context() const { return context_; }
  const AppConfig& config() const { return context_.config; }
  const AppPaths& paths() const { return paths_; }
  AppState& state() { return state_; }
  // What the local backend launcher starts from.
  const LaunchInputs& launch_inputs() const { return launch_; }
  // Where the updater looks for releases.
  const UpdateSource& update_source() const { return update_source_; }
  Logger& logger() { return *logger_; }
  // For work that may outlive the application (the backend's initialisation thread).
  std::shared_ptr<Logger> shared_logger() { return logger_; }
  void set_logger(std::unique_ptr<Logger> logger) { logger_ = std::move(logger); }
  Engine& engine() { return *engine_; }

  noresult plugin(std::unique_ptr<Plugin> plugin);
  bool has_plugin(std::string_view name) const;

  // The application-level exit request: the run-event handler sees it, then
  // the event loop ends and run() answers `code`.
  void request_exit(int code = 0);

  // Shows the configured window on its start page, runs the setup hook, then
  // the event loop. Fails when the setup hook fails.
  result<int> run(RunEventHandler on_event);

 private:
  void wire_window();
  void emit(RunEvent event);

  AppContext context_;
  AppPaths paths_;
  LaunchInputs launch_;
  UpdateSource update_source_;
  std::unique_ptr<Engine> engine_;
  SetupHook setup_;
  AppState state_;
  std::shared_ptr<Logger> logger_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  RunEventHandler on_event_;
  int exit_code_ = 0;
  bool page_loaded_once_ = false;
};

class AppBuilder {
 public:
  AppBuilder& setup(SetupHook hook);
  AppBuilder& engine_factory(EngineFactory factory);
  // Overrides the directories resolved from the environment.
  AppBuilder& paths(AppPaths paths);
  // Overrides what the backend launcher is given (tests: their own tree and port).
  AppBuilder& launch_inputs(LaunchInputs inputs);
  AppBuilder& developer_extras(bool enabled);
  // Overrides the build's release service (test programs: their own
  // manifest and key).
  AppBuilder& update_source(UpdateSource source);

  // Fails when the window cannot be created (no display, for one).
  result<std::unique_ptr<App>> build(AppContext context);

 private:
  SetupHook setup_;
  EngineFactory factory_;
  std::optional<AppPaths> paths_;
  std::optional<LaunchInputs> launch_;
  bool developer_extras_ = false;
  std::optional<UpdateSource> update_source_;
};

}  // namespace tobaro
