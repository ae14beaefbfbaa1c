/*
 * Prepares the start of a PHP backend: finds an interpreter and its extension directory, writes
 * php.ini into the data directory, and builds the server and init command lines and the children's
 * environment. Every filesystem check goes through the `exists` callback and every variable
 * through `env`. prepare_php_backend calls the other functions in order, so apart from the ini
 * write it can run without touching the real machine.
 */
#include "lib/backend/php_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "lib/backend/debug_text.h"
#include "lib/base/clean_path.h"

namespace tobaro {

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
// Separator between PATH entries in php_search_path: ';' on Windows, ':' elsewhere.
constexpr char kPathListSeparator = ';';
#else
constexpr char kPathListSeparator = ':';
#endif

// "C:\tobaro\logs\php.log" becomes "C:/tobaro/logs/php.log" in the ini text.
std::string forward_slashes(const fs::path& path) {
  std::string text = path_text(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// The start shared by both command lines: the interpreter, -c with the generated ini, and -d
// extension_dir only when a directory was found, so both commands load the same configuration.
std::vector<std::string> php_prefix(const PhpSetup& php, const DataLayout& layout) {
  std::vector<std::string> argv = {path_text(php.command), "-c", path_text(layout.php_ini)};
  if (php.extension_dir) {
    argv.push_back("-d");
    argv.push_back("extension_dir=" + path_text(*php.extension_dir));
  }
  return argv;
}

void write_whole(const fs::path& file, std::string_view text) {
  // O_CLOEXEC keeps the descriptor out of children started later; when the open fails the function
  // returns without a word, and the result of the write is discarded.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

}  // namespace

std::vector<fs::path> php_candidates(const SearchRoots& roots, std::string_view home) {
  // Order sets priority: the resource-directory entries first, then five layouts for each search
  // base, then four system locations; a resource directory and two bases give 4 + 10 + 4 = 18
  // paths.
  std::vector<fs::path> candidates;
  if (roots.resource_dir) {
    for (const char* relative :
         {"resources/php/macos/php", "php/macos/php", "resources/php/php", "php/php"}) {
      candidates.push_back(clean_path(*roots.resource_dir / relative));
    }
  }
  for (const fs::path& base : search_bases(roots)) {
    candidates.push_back(clean_path(base / "php" / "macos" / "php"));
    candidates.push_back(clean_path(base / "resources" / "php" / "macos" / "php"));
    candidates.push_back(clean_path(base / "resources" / "resources" / "php" / "macos" / "php"));
    candidates.push_back(clean_path(base / "php" / "php"));
    candidates.push_back(clean_path(base / "resources" / "php" / "php"));
  }
  // With HOME unset, home is empty and this becomes an absolute path starting at "/Library".
  candidates.push_back(std::string(home) + "/Library/Application Support/Herd/bin/php");
  candidates.push_back("/opt/homebrew/bin/php");
  candidates.push_back("/usr/local/bin/php");
  candidates.push_back("/usr/bin/php");
  return candidates;
}

fs::path find_php(const SearchRoots& roots, std::string_view home, const PathExists& exists) {
  for (const fs::path& candidate : php_candidates(roots, home)) {
    // The hit is cleaned again because the four system entries never went through clean_path.
    if (exists(candidate)) return clean_path(candidate);
  }
  // The bare name leaves the lookup to PATH when the child starts; its parent is empty, so
  // find_extension_dir and php_search_path both give none for it.
  return "php";
}

std::optional<fs::path> find_extension_dir(const fs::path& php, const PathExists& exists) {
  // "/opt/tobaro/php/bin/php" gives "/opt/tobaro/php/bin/ext", returned only when `exists`
  // confirms it.
  fs::path parent = php.parent_path();
  if (parent.empty()) return std::nullopt;
  fs::path ext = clean_path(parent / "ext");
  if (!exists(ext)) return std::nullopt;
  return ext;
}

bool has_opcache(const fs::path& extension_dir, const PathExists& exists) {
  // Either the Windows file name or the Unix one counts.
  return exists(extension_dir / "php_opcache.dll") || exists(extension_dir / "opcache.so");
}

std::string php_ini_content(const fs::path& error_log, const std::optional<fs::path>& extension_dir,
                            bool opcache_present) {
  // The [PHP] limits are fixed; only error_log, extension_dir and the extension lines vary with
  // the arguments.
  std::string ini =
      "; Configuration PHP autonome Tobaro\n"
      "[PHP]\n"
      "memory_limit = 512M\n"
      "max_execution_time = 0\n"
      "upload_max_filesize = 50M\n"
      "post_max_size = 50M\n"
      "display_errors = Off\n"
      "log_errors = On\n";
  ini += "error_log = \"" + forward_slashes(error_log) + "\"\n";
  // Without an extension directory no extension line is written, although the [opcache] section
  // below always is.
  if (extension_dir) {
    ini += "extension_dir = \"" + forward_slashes(*extension_dir) + "\"\n";
    for (const char* name :
         {"curl", "fileinfo", "mbstring", "openssl", "pdo_sqlite", "sqlite3", "gd", "zip"}) {
      ini += std::string("extension = ") + name + "\n";
    }
    if (opcache_present) ini += "zend_extension = opcache\n";
  }
  ini +=
      "[opcache]\n"
      "opcache.enable = 1\n"
      "opcache.enable_cli = 1\n"
      "opcache.memory_consumption = 128\n"
      "opcache.interned_strings_buffer = 16\n"
      "opcache.max_accelerated_files = 20000\n"
      "opcache.validate_timestamps = 0\n"
      "realpath_cache_size = 4096K\n"
      "realpath_cache_ttl = 600\n";
  return ini;
}

std::vector<std::string> php_server_command(const PhpSetup& php, const DataLayout& layout,
                                            std::uint16_t port, bool has_router) {
  std::vector<std::string> argv = php_prefix(php, layout);
  // listen_address(port) supplies the -S address, "-t public" sets the document root, and
  // server.php is added as the router only when the backend directory holds it.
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

std::optional<std::string> php_search_path(const fs::path& php,
                                           const std::optional<std::string>& inherited_path) {
  // A parent of "/opt/x/bin" with an inherited "/usr/bin" gives "/opt/x/bin:/usr/bin" on Unix;
  // with no inherited PATH the parent stands alone.
  fs::path parent = php.parent_path();
  if (parent.empty()) return std::nullopt;
  std::string value = path_text(parent);
  if (inherited_path) value += kPathListSeparator + *inherited_path;
  return value;
}

EnvVars php_environment(const DataLayout& layout, const std::optional<std::string>& search_path) {
  // PHPRC points PHP at the data directory, where php.ini is written; an empty search path adds no
  // PATH entry.
  EnvVars vars = {{"PHPRC", path_text(layout.data_dir)}};
  if (search_path && !search_path->empty()) vars.emplace_back("PATH", *search_path);
  for (auto& var : backend_variables(layout)) vars.push_back(std::move(var));
  return vars;
}

PhpLaunch prepare_php_backend(const fs::path& backend_dir, const DataLayout& layout,
                              std::uint16_t port, const SearchRoots& roots, const EnvLookup& env,
                              const PathExists& exists,
                              const std::function<void(std::string_view)>& log) {
  PhpSetup php;
  // env is called directly for HOME and PATH, so it must be set; a missing HOME becomes the empty
  // string.
  php.command = find_php(roots, env("HOME").value_or(""), exists);
  log("Binaire PHP détecté: " + quoted_path(php.command));
  php.extension_dir = find_extension_dir(php.command, exists);

  // The ini is rewritten on every call, before the command lines are built, and opcache is
  // switched on only when an extension directory exists and holds the opcache file.
  write_whole(layout.php_ini,
              php_ini_content(layout.php_error_log, php.extension_dir,
                              php.extension_dir && has_opcache(*php.extension_dir, exists)));
  log("Fichier php.ini préparé: " + quoted_path(layout.php_ini));

  // The router file is looked for in the backend directory, not beside the interpreter.
  const bool has_router = exists(backend_dir / "server.php");
  PhpLaunch launch;
  launch.server_argv = php_server_command(php, layout, port, has_router);
  launch.init_argv = php_init_command(php, layout);
  launch.env = php_environment(layout, php_search_path(php.command, env("PATH")));
  return launch;
}

}  // namespace tobaro
