#pragma once

#include <string>
#include <vector>

namespace tobaro {

// Name of the webview message channel the bridge posts to.
inline constexpr char kBridgeChannel[] = "tobaro";

// The bridge that defines window.__TOBARO__.invoke(command, args).
const std::string& bridge_script();

// The global API object's scripts, in injection order: core namespaces, then
// the logging, process and updater plugin objects. Each is a thin wrapper
// over invoke; what the host accepts is decided by its allow-list alone.
const std::vector<std::string>& global_api_scripts();

}  // namespace tobaro
