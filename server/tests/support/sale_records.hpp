#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace tobaro::testing {

// One cart line as the sale screen sends it; `product` is its embedded (stale) copy.
nlohmann::json cart_line(const nlohmann::json& product, std::int64_t prix, int quantite = 1,
                         std::int64_t surplus = 0, std::int64_t remise = 0);

// A cash sale of `lines` for `total`, anonymous, paid exactly, without discount or surplus.
nlohmann::json cash_sale(const nlohmann::json& lines, std::int64_t total, const std::string& date);

// The current UTC time written with strftime's `format` (the sale screen uses the UTC clock).
std::string utc_now(const char* format);

}  // namespace tobaro::testing
