#pragma once

// The application's plugins. Registering one may bind commands, but the
// page reaches them only through the allow-list.

#include <memory>

#include "lib/app/app.h"
#include "lib/logging/logger.h"
#include "lib/updater/updater.h"

namespace tobaro {

// Logging to standard output and to "<product name>.log" in the log
// directory, files capped at 40000 bytes.
class LoggingPlugin final : public Plugin {
 public:
  explicit LoggingPlugin(LogLevel level) : level_(level) {}
  std::string_view name() const override { return "log"; }
  noresult setup(App& app) override;

 private:
  LogLevel level_;
};

// What the updater plugin works with: the build's release service, this
// installation (the resource directory) and the user's data directory.
UpdaterSettings updater_settings_for(const App& app);

// In-place updates: check, download, install and download-and-install.
// The work runs off the event loop, one thread per call; offers are kept
// under a handle (`rid`) that the page hands back to the later calls.
struct UpdaterState;

class UpdaterPlugin final : public Plugin {
 public:
  UpdaterPlugin() = default;
  ~UpdaterPlugin() override;
  std::string_view name() const override { return "updater"; }
  noresult setup(App& app) override;

 private:
  std::shared_ptr<UpdaterState> state_;
};

// Process control. `process.exit` is handled but not on the allow-list.
class ProcessPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "process"; }
  noresult setup(App& app) override;
};

}  // namespace tobaro
