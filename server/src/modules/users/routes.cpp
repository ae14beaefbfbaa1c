#include "modules/users/routes.hpp"

#include "modules/users/encoding.hpp"

namespace tobaro::users {

using http::Request;
using http::Response;

void register_routes(http::RouteRegistry& routes, std::shared_ptr<UserService> service) {
  routes.get("/api/user/{id}", [service](Request& request) {
    return Response::json(to_json(service->get(*request.auth, request.id_param("id"))));
  });
}

}  // namespace tobaro::users
