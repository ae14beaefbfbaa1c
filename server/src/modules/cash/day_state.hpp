#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/connection.hpp"

namespace tobaro::cash {

// Whether a shop's cash day (its local calendar day "YYYY-MM-DD") has been closed. Once closed,
// no online operation that moves the till's cash may be dated on it; this is the one place that
// says so, read inside the caller's write transaction so that a closing committed meanwhile
// is seen.
bool is_day_closed(db::Connection& c, std::int64_t boutique_id, std::string_view day);

// "La caisse du JJ/MM/AAAA est déjà clôturée."
std::string closed_day_text(std::string_view day);

// Throws Refusal 422 with closed_day_text when the day is closed.
void check_day_open(db::Connection& c, std::int64_t boutique_id, std::string_view day);

// The universal instants that bound a shop's local day: [start, end), written as the service
// stores instants, so that instant columns are filtered with plain text comparisons.
struct DayBounds {
  std::string start;
  std::string end;
};
DayBounds day_bounds(std::string_view day, std::string_view zone);

// The shop's time zone ("UTC" when unset or the shop is unknown).
std::string shop_zone(db::Connection& c, std::int64_t boutique_id);

}  // namespace tobaro::cash
