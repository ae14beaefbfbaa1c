/*
 * Declares the entry point that wires the closing endpoints to their service.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/closings/service.hpp"

namespace tobaro::closings {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<ClosingService> service);

}  // namespace tobaro::closings
