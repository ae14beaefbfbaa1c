/*
 * Declares the hook that attaches the user endpoints to a route registry.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/users/service.hpp"

namespace tobaro::users {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<UserService> service);

}  // namespace tobaro::users
