/*
 * Enforces the page's command allow-list. A PermissionSet holds the rules and the one window label
 * it covers, and check is consulted for each command. A command absent from the rules is refused
 * with refusal_message's text. A command that targets a window is also refused unless its args
 * carry a string "label" equal to the set's label. default_permissions builds the set the
 * interface uses, and adds the two network-share commands only when local_service is true.
 */
#include "lib/bridge/permissions.h"

#include <algorithm>

namespace tobaro {

PermissionSet::PermissionSet(std::vector<CommandRule> rules, std::string window_label)
    : rules_(std::move(rules)), window_label_(std::move(window_label)) {}

bool PermissionSet::allows(std::string_view command) const {
  return std::any_of(rules_.begin(), rules_.end(),
                     [&](const CommandRule& r) { return r.command == command; });
}

noresult PermissionSet::check(std::string_view command, const nlohmann::json& args) const {
  // find_if takes the first rule with this name, so if a name appeared twice, the first rule's
  // targets_window flag would decide.
  auto rule = std::find_if(rules_.begin(), rules_.end(),
                           [&](const CommandRule& r) { return r.command == command; });
  if (rule == rules_.end()) return fail(refusal_message(command));
  if (!rule->targets_window) return {};

  // Args that are not an object, such as null or an array, are compared against args.end(), and
  // the next test refuses them as naming no window.
  auto label = args.is_object() ? args.find("label") : args.end();
  if (!args.is_object() || label == args.end() || !label->is_string()) {
    return fail("Fenêtre non précisée pour la commande " + std::string(command));
  }
  // The comparison is exact, so "Main" does not match "main".
  if (label->get<std::string>() != window_label_) {
    return fail("Fenêtre non autorisée : " + label->get<std::string>());
  }
  return {};
}

PermissionSet default_permissions(const std::string& window_label, bool local_service) {
  std::vector<CommandRule> rules = {
      {"window.minimize", true},   {"window.maximize", true},
      {"window.unmaximize", true}, {"window.is_maximized", true},
      {"window.close", true},      {"app.version", false},
      {"app.name", false},         {"document.print_pdf", false},
      {"updater.check", false},    {"updater.download", false},
      {"updater.install", false},  {"updater.download_and_install", false},
  };
  if (local_service) {
    rules.push_back({kNetworkShareStatusCommand, false});
    rules.push_back({kNetworkShareSetCommand, false});
  }
  return PermissionSet(std::move(rules), window_label);
}

std::string refusal_message(std::string_view command) {
  return "Commande non autorisée : " + std::string(command);
}

}  // namespace tobaro
