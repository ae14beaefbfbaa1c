#pragma once

// Everything the application is built from: configuration, the page's
// permissions and the interface's files. Built once at start-up.

#include <functional>

#include "lib/assets/asset_table.h"
#include "lib/base/result.h"
#include "lib/bridge/permissions.h"
#include "lib/config/app_config.h"

namespace tobaro {

struct AppContext {
  AppConfig config;
  PermissionSet permissions;
  AssetTable assets;
};

result<AppContext> build_app_context(Edition edition, const AssetTable& assets);

inline constexpr int kContextFailureExitStatus = 101;

// Builds the context on a thread with a large stack and waits for it. If the
// thread cannot be created the process aborts; if `build` fails (or throws)
// one line goes to standard error and the process exits with status 101.
AppContext build_context_or_exit(const std::function<result<AppContext>()>& build);

}  // namespace tobaro
