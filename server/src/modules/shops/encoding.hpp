#pragma once

#include <optional>

#include "http/json.hpp"
#include "modules/natures/repository.hpp"
#include "modules/shops/repository.hpp"

namespace tobaro::shops {

// A shop as answers show it, with its nature embedded.
http::Json to_json(const Shop& shop, const std::optional<natures::Nature>& nature);

}  // namespace tobaro::shops
