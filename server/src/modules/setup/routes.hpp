#pragma once

#include "db/database.hpp"
#include "http/route_registry.hpp"

namespace tobaro::setup {

// First start: whether an owner is needed, and its creation from the service's own machine.
void register_routes(http::RouteRegistry& routes, db::Database& db);

}  // namespace tobaro::setup
