/*
 * Binds the user-administration and profile HTTP endpoints to UserService. Each handler captures
 * the shared service, decodes the request body into a form, calls the service with the request's
 * auth context, and encodes the returned user with to_json(). Every refusal comes from the service
 * or the decoders and leaves the handler as an exception.
 */
#include "modules/users/routes.hpp"

#include "modules/users/encoding.hpp"

namespace tobaro::users {

using http::Json;
using http::Request;
using http::Response;

namespace {

// Reply shape for writes: a message plus the user as it stands after the change.
Json answer(std::string_view message, const User& user) {
  return Json{{"message", message}, {"user", to_json(user)}};
}

// The interface sends `{}` or nothing at all to block or unblock.
const Json& body_or_empty(Request& request) {
  // Static, so the returned reference stays valid after the function returns. A body of only
  // spaces, tabs or line breaks counts as empty and is not handed to the JSON parser.
  static const Json kEmpty = Json::object();
  if (request.body.find_first_not_of(" \t\r\n") == std::string::npos) return kEmpty;
  return request.json();
}

}  // namespace

void register_routes(http::RouteRegistry& routes, std::shared_ptr<UserService> service) {
  routes.get("/api/user", [service](Request& request) {
    Json list = Json::array();
    for (const User& user : service->list(*request.auth)) list.push_back(to_json(user));
    return Response::json(list);
  });
  routes.get("/api/user/{id}", [service](Request& request) {
    return Response::json(to_json(service->get(*request.auth, request.id_param("id"))));
  });
  routes.post("/api/register", [service](Request& request) {
    const UserForm form = decode_user_form(request.json(), /*creating=*/true);
    // Creation answers 201; the other write routes use the default status.
    return Response::json(201, answer(texts::kCreated, service->create(*request.auth, form)));
  });
  routes.put("/api/user/{id}", [service](Request& request) {
    const std::int64_t id = request.id_param("id");
    const UserForm form = decode_user_form(request.json(), /*creating=*/false);
    return Response::json(answer(texts::kUpdated, service->update(*request.auth, id, form)));
  });
  routes.post("/api/user/{id}/toggle-status", [service](Request& request) {
    const std::int64_t id = request.id_param("id");
    // An empty wanted value makes the service flip the user's current status.
    const auto wanted = decode_wanted_status(body_or_empty(request));
    const User user = service->toggle_status(*request.auth, id, wanted);
    // The message follows the resulting status, not the request, so a flip reports whichever state
    // it ended in.
    return Response::json(answer(user.is_active ? texts::kActivated : texts::kDeactivated, user));
  });
  routes.del("/api/user/{id}", [service](Request& request) {
    service->remove(*request.auth, request.id_param("id"));
    // Deletion returns no user, only the message.
    return Response::json(Json{{"message", texts::kDeleted}});
  });
  routes.get("/api/profil/{id}", [service](Request& request) {
    return Response::json(to_json(service->profile(*request.auth, request.id_param("id"))));
  });
  routes.put("/api/profil/{id}", [service](Request& request) {
    const std::int64_t id = request.id_param("id");
    const ProfileForm form = decode_profile_form(request.json());
    return Response::json(
        answer(texts::kProfileUpdated, service->update_profile(*request.auth, id, form)));
  });
}

}  // namespace tobaro::users
