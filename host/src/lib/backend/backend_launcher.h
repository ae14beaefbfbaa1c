#pragma once

// The local backend launcher: decides between the standalone and the cloud
// edition, and in standalone prepares the data directory, the database and
// (for a PHP backend) php.ini, starts the server, waits for its port, and
// runs the one-time initialisation command on a detached thread. Every step
// goes to the startup log. It never fails: a problem is logged and start-up
// goes on, at worst without a local server.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string_view>

#include "lib/backend/backend_commands.h"
#include "lib/backend/backend_layout.h"
#include "lib/backend/local_service.h"
#include "lib/base/child_process.h"
#include "lib/config/app_paths.h"
#include "lib/logging/logger.h"

namespace tobaro {

inline constexpr int kProbeAttempts = 30;
inline constexpr std::chrono::milliseconds kProbePause{100};
inline constexpr char kFallbackDataDirName[] = "tobaro_standalone";

struct LaunchInputs {
  std::optional<std::filesystem::path> resource_dir;
  std::optional<std::filesystem::path> executable;
  // The per-application data directory; without one the backend's files go
  // to <temp_dir>/tobaro_standalone.
  std::optional<std::filesystem::path> data_dir;
  std::filesystem::path temp_dir;
  // Fixed in the product; only tests choose another.
  std::uint16_t port = kDefaultBackendPort;
  EnvLookup env;  // HOME and PATH, and the network share's override
  // The machine's network addresses; only tests give others.
  std::function<std::vector<std::string>()> network_addresses;
  PathExists exists = &path_exists;
};

// What the platform gives for the running program.
LaunchInputs default_launch_inputs(std::string_view identifier,
                                   const std::filesystem::path& temp_dir);

struct LaunchOutcome {
  BackendKind kind = BackendKind::php;
  std::optional<ChildProcess> server;  // for the backend slot
  // Ready once the initialisation thread has logged its last line; not
  // valid when no initialisation was started (cloud mode).
  std::shared_future<void> initialised;
  // "http://192.168.1.20:8001" while the caisse is shared on the shop's
  // network: the address the other tills open in a browser.
  std::optional<std::string> shared_url;
  // Whether the caisse was found shared at start.
  bool shared = false;
  // How to start our own service again (none for a PHP backend or the cloud):
  // the network share is switched live with it.
  std::optional<ServiceRecipe> recipe;
};

LaunchOutcome launch_local_backend(std::string_view identifier, const LaunchInputs& inputs,
                                   std::shared_ptr<Logger> logger);

}  // namespace tobaro
