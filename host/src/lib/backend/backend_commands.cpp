/*
 * Builds the argument vectors and environment for the native service process. The server command
 * listens on loopback unless a network share is requested; in that case it binds every interface
 * and adds the optional public URL and web root. Both the server and init commands end with the
 * same database and storage arguments from the data layout. The environment points the backend at
 * the layout's SQLite file, its storage and its per-file cache paths, and fixes production mode.
 */
#include "lib/backend/backend_commands.h"

#include "lib/base/clean_path.h"

namespace tobaro {

namespace fs = std::filesystem;

namespace {

// Always appended last, after any share flags, so both commands name the same database and
// storage.
std::vector<std::string> storage_arguments(const DataLayout& layout) {
  return {"--database", path_text(layout.database), "--storage", path_text(layout.storage_dir)};
}

}  // namespace

std::string listen_address(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

std::vector<std::string> native_server_command(const fs::path& service, const DataLayout& layout,
                                               std::uint16_t port,
                                               const std::optional<NetworkShareLaunch>& shared) {
  // Without a share the server accepts only local connections on 127.0.0.1.
  if (!shared) {
    std::vector<std::string> argv = {path_text(service), "serve", "--listen", listen_address(port)};
    for (auto& arg : storage_arguments(layout)) argv.push_back(std::move(arg));
    return argv;
  }
  std::vector<std::string> argv = {path_text(service), "serve", "--listen",
                                   "0.0.0.0:" + std::to_string(port), "--allow-network"};
  if (shared->public_url) {
    argv.push_back("--public-url");
    argv.push_back(*shared->public_url);
  }
  if (shared->web_root) {
    argv.push_back("--web-root");
    argv.push_back(path_text(*shared->web_root));
  }
  for (auto& arg : storage_arguments(layout)) argv.push_back(std::move(arg));
  return argv;
}

std::vector<std::string> native_init_command(const fs::path& service, const DataLayout& layout) {
  std::vector<std::string> argv = {path_text(service), kInitCommandName};
  for (auto& arg : storage_arguments(layout)) argv.push_back(std::move(arg));
  return argv;
}

EnvVars backend_variables(const DataLayout& layout) {
  // Each cache file sits directly in the layout's cache directory, e.g. <data>/cache/routes.php.
  auto cache = [&](const char* file) { return path_text(layout.cache_dir / file); };
  return {{"DB_CONNECTION", "sqlite"},
          {"DB_DATABASE", path_text(layout.database)},
          {"LARAVEL_STORAGE_PATH", path_text(layout.storage_dir)},
          {"APP_PACKAGES_CACHE", cache("packages.php")},
          {"APP_SERVICES_CACHE", cache("services.php")},
          {"APP_CONFIG_CACHE", cache("config.php")},
          {"APP_ROUTES_CACHE", cache("routes.php")},
          {"APP_EVENTS_CACHE", cache("events.php")},
          {"APP_ENV", "production"},
          {"APP_DEBUG", "false"},
          {"CACHE_DRIVER", "file"},
          {"SESSION_DRIVER", "file"}};
}

}  // namespace tobaro
