#pragma once

// Turns one message from the page ({"command": ..., "args": {...}}) into a
// call of a bound command, after the permission check. Handlers answer
// through a reply callback so that slow commands can answer later.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lib/base/result.h"
#include "lib/bridge/permissions.h"

namespace tobaro {

struct IpcRequest {
  std::string command;
  nlohmann::json args;
};

using Reply = std::function<void(result<nlohmann::json>)>;
using CommandHandler = std::function<void(const nlohmann::json& args, Reply reply)>;

result<IpcRequest> parse_ipc_request(std::string_view message);

// Wraps a handler that answers at once.
CommandHandler answer_now(std::function<result<nlohmann::json>(const nlohmann::json&)> fn);

class CommandRouter {
 public:
  explicit CommandRouter(PermissionSet permissions);

  void set_permissions(PermissionSet permissions);
  void add(std::string command, CommandHandler handler);

  // Calls `reply` exactly once, possibly later when the handler is slow.
  void dispatch(std::string_view message, Reply reply) const;

 private:
  PermissionSet permissions_;
  std::map<std::string, CommandHandler, std::less<>> handlers_;
};

}  // namespace tobaro
