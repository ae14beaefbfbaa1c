/*
 * Declares the registration of the sign-in and session routes.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/auth/service.hpp"

namespace tobaro::auth {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<AuthService> service);

}  // namespace tobaro::auth
