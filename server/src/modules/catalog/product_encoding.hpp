#pragma once

#include <string>

#include "http/json_writer.hpp"
#include "modules/catalog/picture_store.hpp"
#include "modules/catalog/product_repository.hpp"
#include "modules/catalog/stock_movements.hpp"

namespace tobaro::catalog {

struct ProductView {
  const PictureStore& pictures;
  // Purchase costs are shown only to users allowed to see margins; for the others the cost
  // fields are left out of the answer altogether.
  bool show_costs = false;
};

// The members of one product record (without the enclosing braces), as every product answer
// shows it: the product, its embedded `categorie` and its `stock`.
void write_product_members(http::JsonWriter& out, const ProductRow& row, const ProductView& view);
void write_product(http::JsonWriter& out, const ProductRow& row, const ProductView& view);
void write_movement(http::JsonWriter& out, const MovementRow& row, bool show_costs);

}  // namespace tobaro::catalog
