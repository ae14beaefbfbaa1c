#pragma once

// The page's side of "Partager la caisse sur le réseau local": the state of
// the share and the switch. The host only lets its own page (the
// application's origin) call them and knows nothing of the signed-in user:
// the interface shows the switch to the owner alone.

#include <nlohmann/json.hpp>

#include "lib/backend/local_service.h"
#include "lib/base/result.h"
#include "lib/window/engine.h"

namespace tobaro {

// {"shared": true} or {"shared": false}; anything else is refused.
result<bool> parse_share_request(const nlohmann::json& args);

// {"available": true, "shared": ..., "address": "http://…:8001/" or null}
nlohmann::json share_state_json(const ShareState& state);

// Binds network.share_status and network.set_share. Without a service of
// ours (`service` null: a PHP backend, or none) the state says unavailable
// and the switch is refused.
void bind_network_share(Engine& engine, LocalService* service);

}  // namespace tobaro
