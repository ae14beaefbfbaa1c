#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/system/service.hpp"

namespace tobaro::system {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<const SystemService> service);

}  // namespace tobaro::system
