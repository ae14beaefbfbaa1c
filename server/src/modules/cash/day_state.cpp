#include "modules/cash/day_state.hpp"

#include <fmt/format.h>

#include <stdexcept>

#include "domain/refusal.hpp"
#include "util/zone_time.hpp"

namespace tobaro::cash {

bool is_day_closed(db::Connection& c, std::int64_t boutique_id, std::string_view day) {
  auto s = c.cached("SELECT 1 FROM clotures_caisse WHERE boutique_id = ?1 AND jour = ?2");
  s->bind(1, boutique_id);
  s->bind(2, day);
  return s->step();
}

std::string closed_day_text(std::string_view day) {
  if (day.size() < 10) return fmt::format("La caisse du {} est déjà clôturée.", day);
  return fmt::format("La caisse du {}/{}/{} est déjà clôturée.", day.substr(8, 2), day.substr(5, 2),
                     day.substr(0, 4));
}

void check_day_open(db::Connection& c, std::int64_t boutique_id, std::string_view day) {
  if (is_day_closed(c, boutique_id, day)) throw domain::Refusal(422, closed_day_text(day));
}

namespace {

// The instant of local midnight opening the day `days` (days since 1970-01-01). The offset is
// the one in force at that midnight, found by asking at the universal midnight first and then
// again at the candidate instant (a change of offset on that very night is then honoured).
std::int64_t local_midnight(std::int64_t days, std::string_view zone) {
  const std::int64_t universal = days * 86400;
  const std::int64_t first = universal - util::zone_offset(zone, universal).value_or(0);
  return universal - util::zone_offset(zone, first).value_or(0);
}

}  // namespace

DayBounds day_bounds(std::string_view day, std::string_view zone) {
  const auto days = util::days_of_day(day);
  if (!days) throw std::logic_error("day_bounds of an invalid day");
  return DayBounds{.start = util::utc_instant(local_midnight(*days, zone)),
                   .end = util::utc_instant(local_midnight(*days + 1, zone))};
}

std::string shop_zone(db::Connection& c, std::int64_t boutique_id) {
  auto s = c.cached("SELECT time_zone FROM boutiques WHERE id = ?1");
  s->bind(1, boutique_id);
  if (!s->step()) return "UTC";
  std::string zone = s->text(0);
  return zone.empty() ? "UTC" : zone;
}

}  // namespace tobaro::cash
