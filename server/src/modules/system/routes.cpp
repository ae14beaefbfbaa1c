#include "modules/system/routes.hpp"

namespace tobaro::system {

using http::Json;
using http::Request;
using http::Response;

void register_routes(http::RouteRegistry& routes, std::shared_ptr<const SystemService> service) {
  routes.get("/api/health", [service](Request&) {
    const Health health = service->health();
    Json body = Json::object();
    body["status"] = health.status;
    body["version"] = health.version;
    return Response::json(body);
  });
}

}  // namespace tobaro::system
