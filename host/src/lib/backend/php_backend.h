#pragma once

// Starting a PHP backend. A backend directory that holds `artisan` rather
// than our service executable is still started as such, so an installation
// that kept such a directory keeps working after the host is updated. All of
// that path lives here: the interpreter search, its extension directory, the
// php.ini written on every start, the two command lines and the children's
// environment. The launcher reaches it through prepare_php_backend alone.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/backend/backend_commands.h"
#include "lib/backend/backend_layout.h"
#include "lib/config/app_paths.h"

namespace tobaro {

// Every PHP executable looked at, in order (the bundled ones, then the
// system installations; `home` is the value of HOME, empty when unset).
std::vector<std::filesystem::path> php_candidates(const SearchRoots& roots, std::string_view home);

// The first existing candidate, or the bare command "php".
std::filesystem::path find_php(const SearchRoots& roots, std::string_view home,
                               const PathExists& exists);

// parent/ext of the PHP command, when the command has a parent and that
// directory exists.
std::optional<std::filesystem::path> find_extension_dir(const std::filesystem::path& php,
                                                        const PathExists& exists);

// "php_opcache.dll" or "opcache.so" in the extension directory.
bool has_opcache(const std::filesystem::path& extension_dir, const PathExists& exists);

// The php.ini the launcher writes on every start. Paths are written with
// forward slashes; extensions are listed only when an extension directory
// exists beside the interpreter.
std::string php_ini_content(const std::filesystem::path& error_log,
                            const std::optional<std::filesystem::path>& extension_dir,
                            bool opcache_present);

struct PhpSetup {
  std::filesystem::path command;  // absolute, or the bare "php"
  std::optional<std::filesystem::path> extension_dir;
};

// php -c <ini> [-d extension_dir=<dir>] -S 127.0.0.1:<port> -t public [server.php]
std::vector<std::string> php_server_command(const PhpSetup& php, const DataLayout& layout,
                                            std::uint16_t port, bool has_router);
// php -c <ini> [-d extension_dir=<dir>] artisan tobaro:init-standalone
std::vector<std::string> php_init_command(const PhpSetup& php, const DataLayout& layout);

// The children's search path: the interpreter's directory in front of the
// inherited PATH (or alone without one). None for the bare "php": the
// inherited PATH then passes unchanged.
std::optional<std::string> php_search_path(const std::filesystem::path& php,
                                           const std::optional<std::string>& inherited_path);

// PHPRC, PATH (when there is a value to set), then the twelve backend variables.
EnvVars php_environment(const DataLayout& layout, const std::optional<std::string>& search_path);

struct PhpLaunch {
  std::vector<std::string> server_argv;
  std::vector<std::string> init_argv;
  EnvVars env;
};

// Finds the interpreter, writes php.ini into the data directory and builds
// both command lines and the environment. Logs the interpreter and the ini
// file, in that order.
PhpLaunch prepare_php_backend(const std::filesystem::path& backend_dir, const DataLayout& layout,
                              std::uint16_t port, const SearchRoots& roots, const EnvLookup& env,
                              const PathExists& exists,
                              const std::function<void(std::string_view)>& log);

}  // namespace tobaro
