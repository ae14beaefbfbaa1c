#pragma once

// Where the application keeps its files, resolved from plain inputs (the
// environment and the platform) so the rules can be tested anywhere.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lib/base/result.h"

namespace tobaro {

enum class OsFamily { linux, macos, windows };

using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;

OsFamily current_os();
EnvLookup process_environment();

// The per-application data directory: <base>/<identifier>.
result<std::filesystem::path> resolve_data_dir(OsFamily os, const EnvLookup& env,
                                               std::string_view identifier);

// The application's log directory.
result<std::filesystem::path> resolve_log_dir(OsFamily os, const EnvLookup& env,
                                              std::string_view identifier);

struct AppPaths {
  std::filesystem::path data_dir;
  std::filesystem::path log_dir;
  std::filesystem::path webview_data_dir;  // localStorage, IndexedDB
  std::filesystem::path webview_cache_dir;
};

// The running program, when the platform can tell.
std::optional<std::filesystem::path> current_executable();

// The directory of the application's read-only resources. On Linux the
// program's own directory: the backend is shipped beside it.
std::filesystem::path resource_dir_for(const std::filesystem::path& executable);

// Never fails: without a home the files go under the temporary directory.
AppPaths resolve_app_paths(OsFamily os, const EnvLookup& env, std::string_view identifier,
                           const std::filesystem::path& temp_dir);

}  // namespace tobaro
