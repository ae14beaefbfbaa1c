/*
 * Resolves the application's data, log and webview directories from an OS family and an
 * environment lookup, both passed in. data_base picks the platform's per-user data root, and
 * resolve_data_dir and resolve_log_dir place the identifier beneath it. resolve_app_paths combines
 * them, with fallbacks, so it always returns paths. Only non-empty, absolute variables are
 * consulted.
 */
#include "lib/config/app_paths.h"

#include <cstdlib>
#include <system_error>

namespace tobaro {

namespace fs = std::filesystem;

namespace {

// Only absolute values count: a relative XDG or HOME value would make the
// files follow the working directory.
std::optional<fs::path> absolute_var(const EnvLookup& env, std::string_view name) {
  auto value = env(name);
  if (!value || value->empty()) return std::nullopt;
  fs::path path(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

result<fs::path> data_base(OsFamily os, const EnvLookup& env) {
  switch (os) {
    case OsFamily::linux:
      // On Linux, XDG_DATA_HOME wins; otherwise HOME/.local/share is used. For example,
      // HOME=/home/a with no XDG value gives /home/a/.local/share.
      if (auto xdg = absolute_var(env, "XDG_DATA_HOME")) return *xdg;
      if (auto home = absolute_var(env, "HOME")) return *home / ".local" / "share";
      break;
    case OsFamily::macos:
      if (auto home = absolute_var(env, "HOME")) {
        return *home / "Library" / "Application Support";
      }
      break;
    case OsFamily::windows:
      // On Windows, data goes under APPDATA, while resolve_log_dir puts logs under LOCALAPPDATA.
      if (auto appdata = absolute_var(env, "APPDATA")) return *appdata;
      break;
  }
  return fail("Dossier de données introuvable : aucun dossier personnel");
}

}  // namespace

OsFamily current_os() {
#if defined(_WIN32)
  return OsFamily::windows;
#elif defined(__APPLE__)
  return OsFamily::macos;
#else
  return OsFamily::linux;
#endif
}

EnvLookup process_environment() {
  return [](std::string_view name) -> std::optional<std::string> {
    // std::getenv needs a null-terminated name, hence the copy. An unset variable becomes nullopt,
    // while a set but empty one is rejected later by absolute_var.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

result<fs::path> resolve_data_dir(OsFamily os, const EnvLookup& env, std::string_view identifier) {
  auto base = data_base(os, env);
  if (!base) return base.error();
  return base.value() / std::string(identifier);
}

result<fs::path> resolve_log_dir(OsFamily os, const EnvLookup& env, std::string_view identifier) {
  switch (os) {
    case OsFamily::macos:
      if (auto home = absolute_var(env, "HOME")) {
        return *home / "Library" / "Logs" / std::string(identifier);
      }
      return fail("Dossier des journaux introuvable : aucun dossier personnel");
    case OsFamily::windows:
      if (auto local = absolute_var(env, "LOCALAPPDATA")) {
        // On Windows the identifier comes before "logs", whereas on macOS the identifier is the
        // last component.
        return *local / std::string(identifier) / "logs";
      }
      return fail("Dossier des journaux introuvable : LOCALAPPDATA absent");
    case OsFamily::linux:
      break;
  }
  // On Linux, logs live inside the data directory, for example
  // /home/a/.local/share/<identifier>/logs.
  auto data = resolve_data_dir(os, env, identifier);
  if (!data) return fail("Dossier des journaux introuvable : aucun dossier personnel");
  return data.value() / "logs";
}

std::optional<fs::path> current_executable() {
#if defined(__linux__)
  std::error_code ec;
  // /proc/self/exe links to the running binary. The error_code overload turns a failed read into
  // nullopt instead of throwing.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !exe.empty()) return exe;
#endif
  // Platforms other than Linux always answer nullopt.
  return std::nullopt;
}

fs::path resource_dir_for(const fs::path& executable) { return executable.parent_path(); }

AppPaths resolve_app_paths(OsFamily os, const EnvLookup& env, std::string_view identifier,
                           const fs::path& temp_dir) {
  AppPaths paths;
  auto data = resolve_data_dir(os, env, identifier);
  // Without a usable home, data goes to <temp_dir>/<identifier>. If logs also cannot be resolved,
  // they go to that directory's logs subfolder.
  paths.data_dir = data ? data.value() : temp_dir / std::string(identifier);
  auto logs = resolve_log_dir(os, env, identifier);
  paths.log_dir = logs ? logs.value() : paths.data_dir / "logs";
  // Webview storage always sits under data_dir, whichever branch chose it.
  paths.webview_data_dir = paths.data_dir / "webview" / "data";
  paths.webview_cache_dir = paths.data_dir / "webview" / "cache";
  return paths;
}

}  // namespace tobaro
