/*
 * Builds the fixed application configuration and reports the choices made at build time.
 * make_config fills in the same product name, version, icons and window settings for both
 * editions, which differ only in identifier. The update source and the edition come from macros
 * the build defines.
 */
#include "lib/config/app_config.h"

namespace tobaro {

AppConfig make_config(Edition edition) {
  AppConfig config;
  config.product_name = "Tobaro Cloud";
  config.version = "4.4.0";
  config.identifier = edition == Edition::cloud ? kCloudIdentifier : kStandaloneIdentifier;
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"};

  WindowConfig& w = config.window;
  w.label = "main";
  w.start_page = "index.html";
  w.title = "Tobaro-Irvel";
  w.width = 1340;
  w.height = 840;
  w.min_width = 900;
  w.min_height = 600;
  // These switches reach the webview's browser process as one space-separated string.
  w.additional_browser_args =
      "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
      "--disable-gpu-rasterization";
  return config;
}

UpdateSource built_update_source() {
  // Both macros are expanded at compile time, so the address and key are fixed in the binary.
  return UpdateSource{TOBARO_UPDATE_MANIFEST_URL, TOBARO_UPDATE_PUBLIC_KEY};
}

Edition built_edition() {
#if TOBARO_EDITION_CLOUD
  return Edition::cloud;
#else
  return Edition::standalone;
#endif
}

const char* edition_name(Edition edition) {
  return edition == Edition::cloud ? "cloud" : "standalone";
}

}  // namespace tobaro
