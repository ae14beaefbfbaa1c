#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/setup/service.hpp"

namespace tobaro::setup {

// First start: whether an owner is needed, and its creation from the service's own machine.
void register_routes(http::RouteRegistry& routes, std::shared_ptr<SetupService> service);

}  // namespace tobaro::setup
