#pragma once

// Where the local backend is found, and where its data goes. Pure functions over a file-existence
// check, so every search order is testable on a fake tree.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tobaro {

// A backend directory holds either a PHP application (its `artisan` file)
// or our own service executable.
enum class BackendKind { php, native };

#if defined(_WIN32)
inline constexpr char kServiceExecutableName[] = "tobaro-server.exe";
#else
inline constexpr char kServiceExecutableName[] = "tobaro-server";
#endif
inline constexpr char kArtisanName[] = "artisan";

// How log lines name the server: "serveur PHP" or "serveur local".
std::string_view server_label(BackendKind kind);

// True when the file's metadata can be read (links followed).
using PathExists = std::function<bool(const std::filesystem::path&)>;
bool path_exists(const std::filesystem::path& path);

struct SearchRoots {
  std::optional<std::filesystem::path> resource_dir;
  std::optional<std::filesystem::path> executable_dir;
};

// Resource directory (when known), executable directory, executable
// directory/resources and executable directory/resources/resources.
std::vector<std::filesystem::path> search_bases(const SearchRoots& roots);

struct BackendDir {
  std::filesystem::path dir;
  BackendKind kind;
  // The service executable (native) or the `artisan` file (php).
  std::filesystem::path entry() const;
};

// Every directory looked at, in order: resource/resources/backend,
// resource/backend, then for each base: base/backend,
// base/resources/backend, base/resources/resources/backend. Each cleaned.
std::vector<std::filesystem::path> backend_candidates(const SearchRoots& roots);

// The first candidate that holds the service executable or `artisan`. A
// directory holding both runs the service executable.
std::optional<BackendDir> find_backend(const SearchRoots& roots, const PathExists& exists);

// The files of the writable data directory.
struct DataLayout {
  std::filesystem::path data_dir;
  std::filesystem::path storage_dir;     // data/storage
  std::filesystem::path cache_dir;       // data/cache
  std::filesystem::path server_log_dir;  // storage/logs
  std::filesystem::path database;        // data/database.sqlite
  std::filesystem::path php_ini;         // data/php.ini
  std::filesystem::path php_error_log;   // storage/logs/php_error.log
  std::filesystem::path server_out;      // storage/logs/php_server_out.log
  std::filesystem::path server_err;      // storage/logs/php_server_err.log

  static DataLayout under(const std::filesystem::path& data_dir);
  // The storage tree the backend expects, in creation order, then the cache directory.
  std::vector<std::filesystem::path> directories() const;
};

// The backend's pre-filled database: <backend>/database/database.sqlite.
std::filesystem::path seed_database(const std::filesystem::path& backend_dir);

}  // namespace tobaro
