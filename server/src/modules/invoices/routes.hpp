/*
 * Declares the hook that adds the invoice read route to a route registry.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/invoices/service.hpp"

namespace tobaro::invoices {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<InvoiceService> service);

}  // namespace tobaro::invoices
