#include "lib/backend/backend_commands.h"

#include "lib/base/clean_path.h"

namespace tobaro {

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
constexpr char kPathListSeparator = ';';
#else
constexpr char kPathListSeparator = ':';
#endif

std::vector<std::string> php_prefix(const PhpSetup& php, const DataLayout& layout) {
  std::vector<std::string> argv = {path_text(php.command), "-c", path_text(layout.php_ini)};
  if (php.extension_dir) {
    argv.push_back("-d");
    argv.push_back("extension_dir=" + path_text(*php.extension_dir));
  }
  return argv;
}

std::vector<std::string> storage_arguments(const DataLayout& layout) {
  return {"--database", path_text(layout.database), "--storage", path_text(layout.storage_dir)};
}

}  // namespace

std::string listen_address(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

std::vector<std::string> php_server_command(const PhpSetup& php, const DataLayout& layout,
                                            std::uint16_t port, bool has_router) {
  std::vector<std::string> argv = php_prefix(php, layout);
  for (std::string arg :
       {std::string("-S"), listen_address(port), std::string("-t"), std::string("public")}) {
    argv.push_back(std::move(arg));
  }
  if (has_router) argv.push_back("server.php");
  return argv;
}

std::vector<std::string> php_init_command(const PhpSetup& php, const DataLayout& layout) {
  std::vector<std::string> argv = php_prefix(php, layout);
  argv.push_back("artisan");
  argv.push_back(kInitCommandName);
  return argv;
}

std::vector<std::string> native_server_command(const fs::path& service, const DataLayout& layout,
                                               std::uint16_t port) {
  std::vector<std::string> argv = {path_text(service), "serve", "--listen", listen_address(port)};
  for (auto& arg : storage_arguments(layout)) argv.push_back(std::move(arg));
  return argv;
}

std::vector<std::string> native_init_command(const fs::path& service, const DataLayout& layout) {
  std::vector<std::string> argv = {path_text(service), kInitCommandName};
  for (auto& arg : storage_arguments(layout)) argv.push_back(std::move(arg));
  return argv;
}

std::optional<std::string> php_search_path(const fs::path& php,
                                           const std::optional<std::string>& inherited_path) {
  fs::path parent = php.parent_path();
  if (parent.empty()) return std::nullopt;
  std::string value = path_text(parent);
  if (inherited_path) value += kPathListSeparator + *inherited_path;
  return value;
}

EnvVars backend_variables(const DataLayout& layout) {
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

EnvVars php_environment(const DataLayout& layout, const std::optional<std::string>& search_path) {
  EnvVars vars = {{"PHPRC", path_text(layout.data_dir)}};
  if (search_path && !search_path->empty()) vars.emplace_back("PATH", *search_path);
  for (auto& var : backend_variables(layout)) vars.push_back(std::move(var));
  return vars;
}

}  // namespace tobaro
