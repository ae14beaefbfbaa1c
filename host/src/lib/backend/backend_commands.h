#pragma once

// The two command lines (server, then one-time initialisation) and the
// environment the launcher gives the backend, for a PHP application and
// for our own service.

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

struct PhpSetup {
  std::filesystem::path command;  // absolute, or the bare "php"
  std::optional<std::filesystem::path> extension_dir;
};

// "127.0.0.1:<port>".
std::string listen_address(std::uint16_t port);

// php -c <ini> [-d extension_dir=<dir>] -S 127.0.0.1:<port> -t public [server.php]
std::vector<std::string> php_server_command(const PhpSetup& php, const DataLayout& layout,
                                            std::uint16_t port, bool has_router);
// php -c <ini> [-d extension_dir=<dir>] artisan tobaro:init-standalone
std::vector<std::string> php_init_command(const PhpSetup& php, const DataLayout& layout);

// <service> serve --listen 127.0.0.1:<port> --database <db> --storage <storage>
std::vector<std::string> native_server_command(const std::filesystem::path& service,
                                               const DataLayout& layout, std::uint16_t port);
// <service> tobaro:init-standalone --database <db> --storage <storage>
std::vector<std::string> native_init_command(const std::filesystem::path& service,
                                             const DataLayout& layout);

// The children's search path: the interpreter's directory in front of the
// inherited PATH (or alone without one). None for the bare "php": the
// inherited PATH then passes unchanged.
std::optional<std::string> php_search_path(const std::filesystem::path& php,
                                           const std::optional<std::string>& inherited_path);

// The twelve variables every backend reads (database, storage, caches, mode).
EnvVars backend_variables(const DataLayout& layout);

// PHPRC, PATH (when there is a value to set), then the twelve.
EnvVars php_environment(const DataLayout& layout, const std::optional<std::string>& search_path);

}  // namespace tobaro
