/*
 * Declares the function that adds the stock endpoints to a route registry, sharing ownership of
 * the stock and product services.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/catalog/product_service.hpp"
#include "modules/catalog/stock_service.hpp"

namespace tobaro::catalog {

void register_stock_routes(http::RouteRegistry& routes, std::shared_ptr<StockService> stock,
                           std::shared_ptr<ProductService> products);

}  // namespace tobaro::catalog
