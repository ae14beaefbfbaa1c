#pragma once

// Which host commands the page may call. Everything not in the table is
// refused, including commands that a registered plugin does handle.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/result.h"

namespace tobaro {

struct CommandRule {
  std::string command;
  // The command acts on a window: its args must name the window the
  // capability covers.
  bool targets_window = false;
};

class PermissionSet {
 public:
  PermissionSet(std::vector<CommandRule> rules, std::string window_label);

  noresult check(std::string_view command, const nlohmann::json& args) const;
  bool allows(std::string_view command) const;

 private:
  std::vector<CommandRule> rules_;
  std::string window_label_;
};

// The commands of the local service's network share: its state, and the
// owner's switch (which restarts the service).
inline constexpr char kNetworkShareStatusCommand[] = "network.share_status";
inline constexpr char kNetworkShareSetCommand[] = "network.set_share";

// The interface's one capability, for the window labelled `window_label`.
// Only an edition that runs a local service (`local_service`) lets the page
// reach the network share's two commands.
PermissionSet default_permissions(const std::string& window_label, bool local_service = false);

std::string refusal_message(std::string_view command);

}  // namespace tobaro
