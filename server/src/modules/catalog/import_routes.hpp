/*
 * Declares the registration of the CSV product import endpoint.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/catalog/import_service.hpp"

namespace tobaro::catalog {

void register_import_routes(http::RouteRegistry& routes, std::shared_ptr<ImportService> service);

}  // namespace tobaro::catalog
