#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/catalog/category_service.hpp"
#include "modules/catalog/product_service.hpp"
#include "modules/catalog/stock_service.hpp"

namespace tobaro::catalog {

// Categories, products and their stock: one module, each entity with its own routes.
void register_routes(http::RouteRegistry& routes, std::shared_ptr<CategoryService> categories,
                     std::shared_ptr<ProductService> products, std::shared_ptr<StockService> stock);

}  // namespace tobaro::catalog
