/*
 * Registers GET /api/global-search. The handler parses q and type, refuses an unknown type with an
 * unprocessable error, runs the search for the request's shop, and answers with the encoded
 * results.
 */
#include "modules/search/routes.hpp"

#include "domain/refusal.hpp"
#include "http/request.hpp"
#include "http/response.hpp"
#include "modules/search/encoding.hpp"

namespace tobaro::search {

using http::Json;
using http::Request;
using http::Response;

void register_routes(http::RouteRegistry& routes, std::shared_ptr<SearchService> service) {
  routes.get("/api/global-search", [service](Request& request) {
    // An absent parameter reads as an empty string, so no type means all and no text means an
    // empty query.
    const auto query =
        read_query(request.query.get("q").value_or(""), request.query.get("type").value_or(""));
    if (!query) {
      throw domain::unprocessable(
          Json{{"type", Json::array({"Le type de recherche n'est pas valide."})}},
          "Le type de recherche n'est pas valide.");
    }
    return Response::json(results_to_json(service->search(*request.boutique_id, *query)));
  });
}

}  // namespace tobaro::search
