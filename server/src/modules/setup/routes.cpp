#include "modules/setup/routes.hpp"

#include "http/body_reader.hpp"
#include "http/errors.hpp"
#include "modules/setup/service.hpp"
#include "modules/shops/encoding.hpp"
#include "modules/users/encoding.hpp"

namespace tobaro::setup {

using http::Json;
using http::Request;
using http::Response;

namespace {

// A proxy in front of the service would make every caller look local: a request that went
// through one is not local, whatever its TCP peer.
bool forwarded(const Request& request) {
  for (const char* name : {"Forwarded", "X-Forwarded-For", "X-Real-IP"}) {
    if (request.header(name)) return true;
  }
  return false;
}

OwnerDraft decode_owner(const Json& body) {
  http::BodyReader reader(body);
  OwnerDraft draft;
  draft.name = reader.text("name", {.label = "Le nom", .required = true}).value_or("");
  draft.email =
      reader.text("email", {.label = "L'adresse email", .required = true, .max_length = 254})
          .value_or("");
  draft.password =
      reader
          .text("password",
                {.label = "Le mot de passe", .required = true, .max_length = 4096, .trim = false})
          .value_or("");
  draft.nom = reader.text("nom", {.label = "Le nom de la boutique", .required = true}).value_or("");
  draft.nature_id = reader.integer(
      "nature_id", {.label = "La nature", .required = true, .min = 1, .accept_text = true});
  reader.finish();
  return draft;
}

}  // namespace

void register_routes(http::RouteRegistry& routes, std::shared_ptr<SetupService> service) {
  routes.get("/api/setup/status", [service](Request&) {
    const SetupStatus status = service->status();
    Json natures = Json::array();
    for (const auto& nature : status.natures) {
      natures.push_back(Json{{"id", nature.id}, {"name", nature.name}, {"slug", nature.slug}});
    }
    return Response::json(Json{{"needs_owner", status.needs_owner}, {"natures", natures}});
  });
  routes.post("/api/setup/owner", [service](Request& request) {
    if (!request.from_loopback || forwarded(request)) throw http::forbidden(texts::kLoopbackOnly);
    const OwnerCreated created = service->create_owner(decode_owner(request.json()), true);
    const OwnerAccount account = service->owner_account(created);
    return Response::json(201,
                          Json{{"message", texts::kCreated},
                               {"user", users::to_json(account.user)},
                               {"boutique", shops::to_json(account.boutique, account.nature)}});
  });
}

}  // namespace tobaro::setup
