#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/accounting/service.hpp"

namespace tobaro::accounting {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<AccountingService> service);

}  // namespace tobaro::accounting
