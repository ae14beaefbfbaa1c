#pragma once

// The two command lines (server, then one-time initialisation) and the
// environment the launcher gives our own service. A PHP backend builds its
// own on top of these in php_backend.h.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/backend/backend_layout.h"

namespace tobaro {

inline constexpr std::uint16_t kDefaultBackendPort = 8001;
inline constexpr char kInitCommandName[] = "tobaro:init-standalone";

using EnvVars = std::vector<std::pair<std::string, std::string>>;

// "127.0.0.1:<port>".
std::string listen_address(std::uint16_t port);

// Shared with the shop's other tills (network_share.h): every address, allowed
// explicitly, with the address the tills use as the public one, and the
// interface's files when the installation has them, for their browsers.
struct NetworkShareLaunch {
  std::optional<std::string> public_url;  // none when the machine has no address yet
  std::optional<std::filesystem::path> web_root;
};

// <service> serve --listen 127.0.0.1:<port> --database <db> --storage <storage>
// shared: <service> serve --listen 0.0.0.0:<port> --allow-network
//         [--public-url <url>] [--web-root <dir>] --database <db> --storage <storage>
std::vector<std::string> native_server_command(
    const std::filesystem::path& service, const DataLayout& layout, std::uint16_t port,
    const std::optional<NetworkShareLaunch>& shared = std::nullopt);
// <service> tobaro:init-standalone --database <db> --storage <storage>
std::vector<std::string> native_init_command(const std::filesystem::path& service,
                                             const DataLayout& layout);

// The twelve variables every backend reads (database, storage, caches, mode).
EnvVars backend_variables(const DataLayout& layout);

}  // namespace tobaro
