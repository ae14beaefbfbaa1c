#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/natures/service.hpp"

namespace tobaro::natures {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<NatureService> service);

// Reads a nature body. `creating`: name and units are required.
NatureInput decode_nature(const http::Json& body, bool creating);

}  // namespace tobaro::natures
