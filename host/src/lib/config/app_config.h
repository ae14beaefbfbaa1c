#pragma once

// The application's fixed configuration: identity, the one window and its
// webview. Both editions share everything but the identifier, which also
// decides whether a local backend is ever started.

#include <optional>
#include <string>
#include <vector>

namespace tobaro {

enum class Edition { standalone, cloud };

struct WindowConfig {
  std::string label;
  std::string start_page;
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  std::optional<int> max_width;
  std::optional<int> max_height;
  bool centered = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool shadow = true;
  bool visible = true;
  bool focused = true;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool drag_drop = true;
  std::optional<std::string> user_agent;  // empty: the webview's own
  std::string additional_browser_args;    // only read by the Windows webview
  bool private_browsing = false;
  bool zoom_hotkeys = false;
  bool browser_extensions = false;
};

struct SecurityConfig {
  std::optional<std::string> content_security_policy;
  bool global_api_object = true;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<std::string> bundle_icons;
  WindowConfig window;
  SecurityConfig security;
};

inline constexpr char kCloudIdentifier[] = "com.tobaro.cloud";
inline constexpr char kStandaloneIdentifier[] = "com.tobaro.standalone";

AppConfig make_config(Edition edition);

// Where updates come from: the release manifest's address and the minisign
// public key (its key file in Base64). Deployment settings, fixed by the
// build (CMake cache variables TOBARO_UPDATE_MANIFEST_URL and
// TOBARO_UPDATE_PUBLIC_KEY); an empty address means no release service.
struct UpdateSource {
  std::string manifest_url;
  std::string public_key;
};

UpdateSource built_update_source();

// The edition this binary was built as (CMake cache variable TOBARO_EDITION).
Edition built_edition();

const char* edition_name(Edition edition);

}  // namespace tobaro
