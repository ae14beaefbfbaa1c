#pragma once

#include "http/json.hpp"
#include "modules/transfers/repository.hpp"

namespace tobaro::transfers {

// A transfer as the list and the document read it. `direction` is seen from `boutique_id`;
// purchase prices and values appear only for users who may see costs.
http::Json transfer_json(const TransferRow& transfer, std::int64_t boutique_id, bool costs);
http::Json shop_json(const ShopCard& shop);

}  // namespace tobaro::transfers
