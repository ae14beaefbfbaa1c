#include "modules/shops/routes.hpp"

#include "modules/shops/encoding.hpp"

namespace tobaro::shops {

using http::Json;
using http::Request;
using http::Response;

void register_routes(http::RouteRegistry& routes, std::shared_ptr<ShopService> service) {
  routes.get("/api/boutiques", [service](Request& request) {
    Json list = Json::array();
    for (const auto& [shop, nature] : service->list(*request.auth)) {
      list.push_back(to_json(shop, nature));
    }
    return Response::json(list);
  });
  routes.get("/api/boutiques/{id}", [service](Request& request) {
    const auto [shop, nature] = service->get(*request.auth, request.id_param("id"));
    return Response::json(to_json(shop, nature));
  });
  // The access guard has already worked out which shop the request is about.
  routes.get("/api/boutique/check-status", [](Request& request) {
    return Response::json(Json{{"boutique_active", request.auth->shop_active}});
  });
}

}  // namespace tobaro::shops
