#pragma once

// The application's plugins. Registering one may bind commands, but the
// page reaches them only through the allow-list.

#include "lib/app/app.h"
#include "lib/logging/logger.h"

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

// Placeholder for in-place updates: registered so the start-up order holds;
// its commands come with the update work.
class UpdaterPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "updater"; }
  noresult setup(App&) override { return {}; }
};

// Process control. `process.exit` is handled but not on the allow-list.
class ProcessPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "process"; }
  noresult setup(App& app) override;
};

}  // namespace tobaro
