/*
 * Declares the hook that attaches every customer endpoint to a route registry.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/customers/service.hpp"

namespace tobaro::customers {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<CustomerService> service);

}  // namespace tobaro::customers
