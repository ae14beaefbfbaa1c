/*
 * Serves the dashboard endpoints. The path parts of the daily, monthly and yearly sales routes
 * become a Period, and every badly formed or impossible date is answered as not found. The shorter
 * routes fill the missing month or day with 0, which valid_period reads as the whole month or
 * year.
 */
#include "modules/dashboards/routes.hpp"

#include <charconv>

#include "domain/refusal.hpp"
#include "http/request.hpp"
#include "http/response.hpp"
#include "modules/dashboards/encoding.hpp"

namespace tobaro::dashboards {

using http::Request;
using http::Response;

namespace {

constexpr std::string_view kBadDate = "La date demandée n'est pas valide.";

// A path part written as a plain number: digits only, no leading zero.
int number(std::string_view text) {
  int value = 0;
  // An empty part, a part over four characters, or one starting with '0' is refused, so "0" itself
  // never arrives from a path and zeros come only from the shorter routes.
  if (text.empty() || text.size() > 4 || text[0] == '0') throw domain::not_found(kBadDate);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars refuses signs and any trailing non-digit, such as "12a".
  if (ec != std::errc{} || end != text.data() + text.size()) throw domain::not_found(kBadDate);
  return value;
}

// Rejects dates that do not exist, such as 2023/2/29, before the service uses them.
Period checked(Period p) {
  if (!valid_period(p)) throw domain::not_found(kBadDate);
  return p;
}

}  // namespace

void register_routes(http::RouteRegistry& routes, std::shared_ptr<DashboardService> service,
                     std::shared_ptr<const catalog::PictureStore> pictures) {
  routes.get("/api/summary", [service](Request& request) {
    return Response::json(summary_to_json(service->summary(*request.boutique_id)));
  });
  routes.get("/api/ventesparjour/{y}/{m}/{d}", [service](Request& request) {
    const Period p = checked(
        {number(request.param("y")), number(request.param("m")), number(request.param("d"))});
    return Response::json(period_to_json(service->period(*request.boutique_id, p)));
  });
  routes.get("/api/ventesparmois/{y}/{m}", [service](Request& request) {
    const Period p = checked({number(request.param("y")), number(request.param("m")), 0});
    return Response::json(period_to_json(service->period(*request.boutique_id, p)));
  });
  routes.get("/api/ventesparannee/{y}", [service](Request& request) {
    const Period p = checked({number(request.param("y")), 0, 0});
    return Response::json(period_to_json(service->period(*request.boutique_id, p)));
  });
  routes.get("/api/recentvente", [service, pictures](Request& request) {
    return Response::json(recent_to_json(service->recent(*request.boutique_id), *pictures));
  });
}

}  // namespace tobaro::dashboards
