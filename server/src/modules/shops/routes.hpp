/*
 * Declares registration of the shop HTTP routes backed by a shared ShopService.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/shops/service.hpp"

namespace tobaro::shops {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<ShopService> service);

}  // namespace tobaro::shops
