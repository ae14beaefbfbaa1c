/*
 * Declares the hook that attaches the dashboard endpoints, which need the service and the picture
 * store for image URLs.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/catalog/picture_store.hpp"
#include "modules/dashboards/service.hpp"

namespace tobaro::dashboards {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<DashboardService> service,
                     std::shared_ptr<const catalog::PictureStore> pictures);

}  // namespace tobaro::dashboards
