#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/catalog/product_service.hpp"

namespace tobaro::catalog {

void register_product_routes(http::RouteRegistry& routes, std::shared_ptr<ProductService> service);

// The shop's products as one JSON array, written row by row (no document tree).
http::Response product_list_response(ProductService& service, const http::Request& request,
                                     ProductState state);

// Whether the caller may see purchase costs and margins.
bool shows_costs(const http::Request& request);

}  // namespace tobaro::catalog
