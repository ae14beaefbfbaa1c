#pragma once

#include <optional>

#include "http/body_reader.hpp"
#include "http/json.hpp"
#include "modules/natures/repository.hpp"
#include "modules/shops/repository.hpp"
#include "modules/shops/service.hpp"

namespace tobaro::shops {

// A shop as answers show it, with its nature embedded.
http::Json to_json(const Shop& shop, const std::optional<natures::Nature>& nature);

// The shop fields of a form, read from `reader` (the body, or its `boutique` object). Only
// their types and lengths are checked here; the service checks their values.
ShopInput read_shop_input(http::BodyReader& reader);
ShopInput decode_shop(const http::Json& body);

http::Json stats_to_json(const ShopStats& stats);
http::Json report_row_to_json(const NetworkRow& row);

}  // namespace tobaro::shops
