/*
 * Binds the sign-in, sign-out and status-check endpoints to the auth service. Login reads and
 * bounds the body's fields, passes the client address and any platform marker to the service, and
 * builds the bearer reply from the encoded user. The other two routes work only from the request's
 * auth context.
 */
#include "modules/auth/routes.hpp"

#include "http/body_reader.hpp"
#include "modules/users/encoding.hpp"

namespace tobaro::auth {

using http::Json;
using http::Request;
using http::Response;

void register_routes(http::RouteRegistry& routes, std::shared_ptr<AuthService> service) {
  routes.post("/api/login", [service](Request& request) {
    http::BodyReader reader(request.json());
    const auto email =
        reader.text("email", {.label = "L'adresse email", .required = true, .max_length = 254});
    // Not trimmed, because leading or trailing spaces belong to the password; the 4096 cap bounds
    // what reaches the password check.
    const auto password = reader.text(
        "password",
        {.label = "Le mot de passe", .required = true, .max_length = 4096, .trim = false});
    reader.finish();
    std::optional<std::string> platform;
    // The platform marker is optional; without the header the token is stored with no platform.
    if (const auto marker = request.header("X-Platform")) platform = std::string(*marker);
    const LoginResult result =
        service->login(*email, *password, request.remote_address, std::move(platform));
    const Json user = users::to_json(result.user);
    Json body = Json::object();
    body["access_token"] = result.access_token;
    body["token_type"] = "Bearer";
    body["user"] = user;
    // The user's permissions and shop id are repeated at the top level of the reply, copied from
    // its encoded form.
    body["permissions"] = user["permissions"];
    body["boutique_id"] = user["boutique_id"];
    return Response::json(body);
  });
  routes.post("/api/logout", [service](Request& request) {
    service->logout(*request.auth);
    return Response::json(Json::object());
  });
  // Answers even for a deactivated account or a blocked shop: the interface then tells the
  // user why the session ends.
  routes.get("/api/user/check-status", [](Request& request) {
    const http::AuthContext& auth = *request.auth;
    Json body = Json::object();
    body["is_active"] = auth.is_active;
    body["boutique_active"] = auth.shop_active;
    body["permissions"] = users::permissions_json(auth.role, auth.permissions);
    return Response::json(body);
  });
}

}  // namespace tobaro::auth
