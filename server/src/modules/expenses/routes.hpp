/*
 * Declares the hook that binds the expense endpoints to a shared ExpenseService.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/expenses/service.hpp"

namespace tobaro::expenses {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<ExpenseService> service);

}  // namespace tobaro::expenses
