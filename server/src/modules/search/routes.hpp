/*
 * Declares the registration of the search route; the handler keeps its own shared copy of the
 * service.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/search/service.hpp"

namespace tobaro::search {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<SearchService> service);

}  // namespace tobaro::search
