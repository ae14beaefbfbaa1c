/*
 * Parses each page message into a command name and an argument object, checks both against the
 * permission set, and calls the handler registered under that name with a reply callback. Every
 * failure along the way is answered through that same callback rather than thrown.
 */
#include "lib/bridge/command_router.h"

#include <exception>
#include <memory>

namespace tobaro {

result<IpcRequest> parse_ipc_request(std::string_view message) {
  // Parsing does not throw; a malformed message or a root that is not an object is refused.
  auto parsed = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return fail("Message IPC invalide");
  auto command = parsed.find("command");
  if (command == parsed.end() || !command->is_string() || command->get<std::string>().empty()) {
    return fail("Message IPC invalide : commande absente");
  }
  IpcRequest request{command->get<std::string>(), nlohmann::json::object()};
  auto args = parsed.find("args");
  // Missing or null args become an empty object; any other non-object value is refused.
  if (args != parsed.end() && !args->is_null()) {
    if (!args->is_object()) return fail("Message IPC invalide : arguments attendus en objet");
    request.args = std::move(*args);
  }
  return request;
}

CommandHandler answer_now(std::function<result<nlohmann::json>(const nlohmann::json&)> fn) {
  // The result of fn goes to reply at once, on the caller's thread.
  return [fn = std::move(fn)](const nlohmann::json& args, Reply reply) { reply(fn(args)); };
}

CommandRouter::CommandRouter(PermissionSet permissions) : permissions_(std::move(permissions)) {}

void CommandRouter::set_permissions(PermissionSet permissions) {
  permissions_ = std::move(permissions);
}

// Registering the same command twice keeps only the later handler.
void CommandRouter::add(std::string command, CommandHandler handler) {
  handlers_[std::move(command)] = std::move(handler);
}

void CommandRouter::dispatch(std::string_view message, Reply reply) const {
  auto request = parse_ipc_request(message);
  if (!request) return reply(request.error());

  // The allow-list comes first: a refused command is refused even when a
  // plugin has a handler for it.
  if (auto allowed = permissions_.check(request->command, request->args); !allowed) {
    return reply(allowed.error());
  }
  auto handler = handlers_.find(request->command);
  if (handler == handlers_.end()) {
    return reply(fail("Commande non prise en charge : " + request->command));
  }

  // A handler that throws must still answer the page exactly once.
  auto answered = std::make_shared<bool>(false);
  // All copies of once share one flag, so whichever call comes first, from the handler or from a
  // catch block, is the only reply. A handler that replies and then throws sends nothing more.
  Reply once = [reply, answered](result<nlohmann::json> outcome) {
    if (*answered) return;
    *answered = true;
    reply(std::move(outcome));
  };
  try {
    handler->second(request->args, once);
  } catch (const std::exception& e) {
    once(fail("Erreur de la commande " + request->command + " : " + e.what()));
  } catch (...) {
    once(fail("Erreur de la commande " + request->command));
  }
}

}  // namespace tobaro
