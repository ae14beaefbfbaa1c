#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "http/router.hpp"
#include "modules/system/service.hpp"

namespace tobaro::system {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<const SystemService> service);

// Routes that exercise the request pipeline end to end (JSON decoding, query decoding,
// handler failure, the access guard) without any business module. Registered only with the
// hidden --diagnostic-routes option, which the integration tests use.
void register_diagnostic_routes(http::Router& router);

}  // namespace tobaro::system
