#pragma once

#include <cstdint>
#include <string_view>

#include "db/connection.hpp"

namespace tobaro::catalog {

// A replenishment is written before its lines, so that their movements can point at it; its
// purchase value is known only once every line has moved the stock.
std::int64_t insert_replenishment(db::Connection& c, std::int64_t boutique_id, std::int64_t user_id,
                                  std::string_view day);
void set_replenishment_value(db::Connection& c, std::int64_t id, std::int64_t value);

}  // namespace tobaro::catalog
