/*
 * Declares the hook that attaches the transfer endpoints to a route registry.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/transfers/service.hpp"

namespace tobaro::transfers {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<TransferService> service);

}  // namespace tobaro::transfers
