/*
 * Declares the function that binds the credit endpoints to one shared CreditService.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/credits/service.hpp"

namespace tobaro::credits {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<CreditService> service);

}  // namespace tobaro::credits
