/*
 * Declares the function that adds the sales routes to the route registry and hands them a shared
 * SaleService.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/sales/service.hpp"

namespace tobaro::sales {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<SaleService> sales);

}  // namespace tobaro::sales
