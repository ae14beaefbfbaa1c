#include "modules/system/routes.hpp"

namespace tobaro::system {

using http::Json;
using http::Request;
using http::Response;
using http::RouteAccess;

void register_routes(http::Router& router, std::shared_ptr<const SystemService> service) {
  router.get("/api/health", RouteAccess::public_route(), [service](Request&) {
    const Health health = service->health();
    Json body = Json::object();
    body["status"] = health.status;
    body["version"] = health.version;
    return Response::json(body);
  });
}

}  // namespace tobaro::system
