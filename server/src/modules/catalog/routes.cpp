/*
 * Registers the catalogue module's category, product and stock routes on one registry.
 */
#include "modules/catalog/routes.hpp"

#include "modules/catalog/category_routes.hpp"
#include "modules/catalog/product_routes.hpp"
#include "modules/catalog/stock_routes.hpp"

namespace tobaro::catalog {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<CategoryService> categories,
                     std::shared_ptr<ProductService> products,
                     std::shared_ptr<StockService> stock) {
  register_category_routes(routes, std::move(categories));
  // `products` is copied here, not moved, because the stock routes receive it next.
  register_product_routes(routes, products);
  register_stock_routes(routes, std::move(stock), std::move(products));
}

}  // namespace tobaro::catalog
