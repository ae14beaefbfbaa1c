/*
 * Implements the page's two network-share commands over the local service. The status query is
 * answered at once; the switch is answered later, when the service's own callback reports the new
 * state. Both handlers capture the service pointer, which may be null.
 */
#include "lib/app/network_share_commands.h"

#include "lib/bridge/permissions.h"

namespace tobaro {

result<bool> parse_share_request(const nlohmann::json& args) {
  auto shared = args.is_object() ? args.find("shared") : args.end();
  // Non-object input, a missing key, or a non-boolean such as 1 or "true" all fail with the same
  // message.
  if (!args.is_object() || shared == args.end() || !shared->is_boolean()) {
    return fail("Partage sur le réseau local : valeur attendue true ou false pour « shared ».");
  }
  return shared->get<bool>();
}

nlohmann::json share_state_json(const ShareState& state) {
  return {{"available", true},
          {"shared", state.shared},
          {"address", state.address ? nlohmann::json(*state.address) : nlohmann::json(nullptr)}};
}

void bind_network_share(Engine& engine, LocalService* service) {
  engine.bind(
      kNetworkShareStatusCommand,
      answer_now([service](const nlohmann::json&) -> result<nlohmann::json> {
        if (service == nullptr) {
          return nlohmann::json{{"available", false}, {"shared", false}, {"address", nullptr}};
        }
        return share_state_json(service->state());
      }));
  engine.bind(kNetworkShareSetCommand, [service](const nlohmann::json& args, Reply reply) {
    auto wanted = parse_share_request(args);
    // The argument is checked before the service, so a malformed request gets the parse error even
    // without a service.
    if (!wanted) return reply(wanted.error());
    if (service == nullptr) {
      return reply(
          fail("Le partage sur le réseau local demande le service local de Tobaro, absent de "
               "cette installation."));
    }
    // The restart takes a few seconds: answered from the service's thread.
    service->set_shared(wanted.value(), [reply](result<ShareState> outcome) {
      if (!outcome) return reply(outcome.error());
      reply(share_state_json(outcome.value()));
    });
  });
}

}  // namespace tobaro
