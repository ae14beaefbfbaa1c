/*
 * Declares the registration of the category endpoints, whose handlers share one CategoryService.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/catalog/category_service.hpp"

namespace tobaro::catalog {

void register_category_routes(http::RouteRegistry& routes,
                              std::shared_ptr<CategoryService> service);

}  // namespace tobaro::catalog
