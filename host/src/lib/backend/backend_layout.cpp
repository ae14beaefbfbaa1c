/*
 * Locates the backend directory among fixed candidate paths and lays out the writable data
 * directory beneath one root. search_bases and backend_candidates produce an ordered list of
 * cleaned directories. find_backend takes the first one that holds the service executable or the
 * artisan file, checking through the injected existence callback. DataLayout::under derives every
 * data path from the root, and directories() lists those to create.
 */
#include "lib/backend/backend_layout.h"

#include <sys/stat.h>

#include "lib/base/clean_path.h"

namespace tobaro {

namespace fs = std::filesystem;

std::string_view server_label(BackendKind kind) {
  return kind == BackendKind::php ? "serveur PHP" : "serveur local";
}

bool path_exists(const fs::path& path) {
  struct stat info {};
  // stat follows links, and any failure, permission denied included, counts as absent.
  return ::stat(path.c_str(), &info) == 0;
}

std::vector<fs::path> search_bases(const SearchRoots& roots) {
  std::vector<fs::path> bases;
  if (roots.resource_dir) bases.push_back(*roots.resource_dir);
  if (roots.executable_dir) {
    const fs::path& exe = *roots.executable_dir;
    bases.push_back(exe);
    bases.push_back(exe / "resources");
    bases.push_back(exe / "resources" / "resources");
  }
  return bases;
}

fs::path BackendDir::entry() const {
  // Native picks the service executable (".exe" on Windows); PHP picks artisan.
  return dir / (kind == BackendKind::native ? kServiceExecutableName : kArtisanName);
}

std::vector<fs::path> backend_candidates(const SearchRoots& roots) {
  std::vector<fs::path> candidates;
  // With resource directory R, the base loop repeats R/backend and R/resources/backend, so those
  // are checked twice, which only costs an extra existence check.
  if (roots.resource_dir) {
    candidates.push_back(clean_path(*roots.resource_dir / "resources" / "backend"));
    candidates.push_back(clean_path(*roots.resource_dir / "backend"));
  }
  for (const fs::path& base : search_bases(roots)) {
    candidates.push_back(clean_path(base / "backend"));
    candidates.push_back(clean_path(base / "resources" / "backend"));
    candidates.push_back(clean_path(base / "resources" / "resources" / "backend"));
  }
  return candidates;
}

std::optional<BackendDir> find_backend(const SearchRoots& roots, const PathExists& exists) {
  for (const fs::path& dir : backend_candidates(roots)) {
    // Within one directory the executable is tested first and wins over artisan; an earlier
    // candidate wins over any later one.
    if (exists(dir / kServiceExecutableName)) return BackendDir{dir, BackendKind::native};
    if (exists(dir / kArtisanName)) return BackendDir{dir, BackendKind::php};
  }
  return std::nullopt;
}

DataLayout DataLayout::under(const fs::path& data_dir) {
  DataLayout layout;
  layout.data_dir = data_dir;
  layout.storage_dir = data_dir / "storage";
  layout.cache_dir = data_dir / "cache";
  layout.server_log_dir = layout.storage_dir / "logs";
  layout.database = data_dir / "database.sqlite";
  layout.php_ini = data_dir / "php.ini";
  // All three server logs sit under storage/logs, and the PHP-style names serve a native server
  // too.
  layout.php_error_log = layout.server_log_dir / "php_error.log";
  layout.server_out = layout.server_log_dir / "php_server_out.log";
  layout.server_err = layout.server_log_dir / "php_server_err.log";
  return layout;
}

std::vector<fs::path> DataLayout::directories() const {
  // The launcher creates each entry with create_directories, so intermediate folders such as
  // storage/framework need no entry of their own.
  return {storage_dir / "framework" / "views",    storage_dir / "framework" / "cache" / "data",
          storage_dir / "framework" / "sessions", server_log_dir,
          storage_dir / "app" / "public",         cache_dir};
}

fs::path seed_database(const fs::path& backend_dir) {
  return backend_dir / "database" / "database.sqlite";
}

}  // namespace tobaro
