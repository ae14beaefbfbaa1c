#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/accounting/service.hpp"
#include "modules/accounting/trade_views.hpp"

namespace tobaro::accounting {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<AccountingService> service);
// Turnover and margins (/chiffre) and the invoice register (/facturations).
void register_trade_routes(http::RouteRegistry& routes, std::shared_ptr<TradeViewService> service);

}  // namespace tobaro::accounting
