#pragma once

#include <vector>

#include "http/route_registry.hpp"

namespace tobaro::app {

// Every route of the API with the roles, permission and shop scope it needs. The one place
// where access is decided; modules only supply handlers (see http::RouteRegistry).
const std::vector<http::AccessRule>& route_access_table();

}  // namespace tobaro::app
