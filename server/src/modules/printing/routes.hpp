/*
 * Declares the function that binds the printing endpoints to a PrintingService.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/printing/service.hpp"

namespace tobaro::printing {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<PrintingService> service);

}  // namespace tobaro::printing
