#pragma once

// The local service while the program runs: the owner turns "Partager la
// caisse sur le réseau local" on or off, and the service is started again
// listening accordingly, the window staying as it is. The old service is
// asked to stop (SIGTERM: it finishes the requests it is running, their
// database writes included) and only killed when it does not within the
// grace period; the new one is started with the new arguments and its port
// probed. In between the port does not answer: the interface's requests get
// a network error, and its offline queue keeps the sales made meanwhile.
//
// Restarts run one at a time on a thread of their own that lives as long as
// the object: the service is started from it, and a child started with
// stop_with_parent ends with the thread that started it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lib/backend/backend_commands.h"
#include "lib/backend/backend_layout.h"
#include "lib/backend/backend_process.h"
#include "lib/base/child_process.h"
#include "lib/base/result.h"

namespace tobaro {

// How long the old service may take to finish its requests before it is killed.
inline constexpr std::chrono::milliseconds kServiceStopGrace{5000};

// Everything the launcher found that starting the service again needs.
struct ServiceRecipe {
  BackendDir backend;
  DataLayout layout;
  std::uint16_t port = kDefaultBackendPort;
  std::vector<std::pair<std::string, std::string>> env;
  // The interface's built files, served to the other tills' browsers.
  std::optional<std::filesystem::path> web_root;

  // The server's command for this sharing (none: loopback only).
  ChildCommand server_command(const std::optional<NetworkShareLaunch>& shared) const;
};

// Whether the caisse is shared, and the address the other tills open
// ("http://192.168.1.20:8001/"), none while the machine has no network address.
struct ShareState {
  bool shared = false;
  std::optional<std::string> address;
};

// The sharing arguments for `address` (the chosen network address of the
// machine, if any) and the installation's web root.
NetworkShareLaunch share_launch_for(const std::optional<std::string>& address, std::uint16_t port,
                                    const std::optional<std::filesystem::path>& web_root);

// "http://192.168.1.20:8001/": the public address with the path the
// browser opens.
std::string till_address(const std::string& public_url);

// The platform pieces a restart is made of; tests replace them.
struct ServiceRuntime {
  std::function<result<ChildProcess>(const ChildCommand&)> spawn;
  // True once the port answers (the launcher's probe: about three seconds).
  std::function<bool(std::uint16_t port)> answers;
  std::function<std::vector<std::string>()> network_addresses;
  // Records the setting for the next starts.
  std::function<noresult(bool shared)> record;
  std::chrono::milliseconds stop_grace = kServiceStopGrace;
};

// The real pieces: child processes, the port probe, the machine's addresses
// and the setting file in the data directory.
ServiceRuntime platform_service_runtime(const std::filesystem::path& data_dir);

// Asks the child to stop and waits up to `grace`; kills it after that. The
// child is reaped in both cases. True when it stopped on its own.
bool stop_gently(ChildProcess& child, std::chrono::milliseconds grace);

class LocalService {
 public:
  using Log = std::function<void(std::string_view)>;
  using Done = std::function<void(result<ShareState>)>;

  LocalService(ServiceRecipe recipe, ShareState initial, BackendProcess& slot,
               ServiceRuntime runtime, Log log);
  ~LocalService();
  LocalService(const LocalService&) = delete;
  LocalService& operator=(const LocalService&) = delete;

  ShareState state() const;

  // Records the setting, then restarts the service listening accordingly;
  // `done` is told the new state, or why it failed, from the service's
  // thread. Asking for the current state restarts nothing.
  void set_shared(bool shared, Done done);

  // For the exit request: waits for a restart under way, refuses the rest.
  // The service itself is stopped by the exit handler, as at any exit.
  void shut_down();

 private:
  void serve();
  result<ShareState> restart(bool shared);

  ServiceRecipe recipe_;
  BackendProcess& slot_;
  ServiceRuntime runtime_;
  Log log_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  ShareState state_;
  std::deque<std::pair<bool, Done>> pending_;
  bool closing_ = false;
  std::thread worker_;
};

}  // namespace tobaro
