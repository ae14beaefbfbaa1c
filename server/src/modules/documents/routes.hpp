/*
 * Hooks the document service's PDF endpoint into the route registry.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/documents/service.hpp"

namespace tobaro::documents {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<DocumentService> service);

}  // namespace tobaro::documents
