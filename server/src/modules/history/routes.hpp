/*
 * Declares the hook that mounts the history, correction and cancellation endpoints.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/history/service.hpp"

namespace tobaro::history {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<HistoryService> service);

}  // namespace tobaro::history
