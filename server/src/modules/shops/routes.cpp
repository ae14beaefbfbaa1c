#include "modules/shops/routes.hpp"

#include <charconv>

#include "modules/shops/encoding.hpp"

namespace tobaro::shops {

using http::Json;
using http::Request;
using http::Response;

namespace {

// The shop the caller is working in, as its X-Boutique-Id names it. These routes are
// account-level, so the header was not resolved by the access guard: read it here, and take
// anything that is not a shop id as no shop at all.
std::optional<std::int64_t> current_shop(const Request& request) {
  const auto value = request.header("X-Boutique-Id");
  if (!value) return std::nullopt;
  const std::string text = http::trim(*value);
  std::int64_t id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc{} || end != text.data() + text.size() || id <= 0) return std::nullopt;
  return id;
}

Json shop_answer(std::string_view message, const ShopWithNature& shop) {
  return Json{{"message", message}, {"boutique", to_json(shop.first, shop.second)}};
}

}  // namespace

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
  routes.post("/api/boutiques", [service](Request& request) {
    const ShopWithNature shop = service->create(*request.auth, decode_shop(request.json()));
    return Response::json(201, shop_answer(texts::kCreated, shop));
  });
  routes.put("/api/boutiques/{id}", [service](Request& request) {
    const std::int64_t id = request.id_param("id");
    const ShopWithNature shop = service->update(*request.auth, id, decode_shop(request.json()));
    return Response::json(shop_answer(texts::kUpdated, shop));
  });
  routes.del("/api/boutiques/{id}", [service](Request& request) {
    service->remove(*request.auth, request.id_param("id"), current_shop(request));
    return Response::json(Json{{"message", texts::kDeleted}});
  });
  routes.post("/api/boutiques/{id}/toggle-status", [service](Request& request) {
    const ShopWithNature shop =
        service->toggle_status(*request.auth, request.id_param("id"), current_shop(request));
    return Response::json(
        shop_answer(shop.first.is_active ? texts::kUnblocked : texts::kBlocked, shop));
  });
  routes.get("/api/boutiques/{id}/stats", [service](Request& request) {
    return Response::json(stats_to_json(service->stats(*request.auth, request.id_param("id"))));
  });
  routes.get("/api/boutiques-reports", [service](Request& request) {
    Json rows = Json::array();
    for (const NetworkRow& row : service->network_report(*request.auth)) {
      rows.push_back(report_row_to_json(row));
    }
    return Response::json(rows);
  });
  // The access guard has already worked out which shop the request is about.
  routes.get("/api/boutique/check-status", [](Request& request) {
    return Response::json(Json{{"boutique_active", request.auth->shop_active}});
  });
}

}  // namespace tobaro::shops
