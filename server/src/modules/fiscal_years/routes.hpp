/*
 * Declares the hook that binds the fiscal-year endpoints to a shared FiscalYearService.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/fiscal_years/service.hpp"

namespace tobaro::fiscal_years {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<FiscalYearService> service);

}  // namespace tobaro::fiscal_years
