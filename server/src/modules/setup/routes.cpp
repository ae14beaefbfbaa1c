/*
 * Registers the setup endpoints and decodes their bodies. The status route lists natures only
 * while no owner exists. Owner creation is refused unless the peer is loopback and no forwarding
 * header is present. It then decodes the body, creates the owner as the first one, and answers
 * with the stored records. The shop-with-manager route requires an authenticated owner. It reads
 * two nested objects and re-files their field errors under prefixed names, so one answer reports
 * the problems of both.
 */
#include "modules/setup/routes.hpp"

#include "http/body_reader.hpp"
#include "http/errors.hpp"
#include "modules/setup/service.hpp"
#include "modules/shops/encoding.hpp"
#include "modules/shops/service.hpp"
#include "modules/users/encoding.hpp"

namespace tobaro::setup {

using http::Json;
using http::Request;
using http::Response;

namespace {

// A proxy in front of the service would make every caller look local: a request that went
// through one is not local, whatever its TCP peer.
bool forwarded(const Request& request) {
  // Only the presence of a header counts, not its value, so even an empty header marks the request
  // as forwarded.
  for (const char* name : {"Forwarded", "X-Forwarded-For", "X-Real-IP"}) {
    if (request.header(name)) return true;
  }
  return false;
}

OwnerDraft decode_owner(const Json& body) {
  http::BodyReader reader(body);
  OwnerDraft draft;
  // The empty fallback only fills the draft; the reader keeps the field's problem for finish() at
  // the end.
  draft.name = reader.text("name", {.label = "Le nom", .required = true}).value_or("");
  draft.email =
      reader.text("email", {.label = "L'adresse email", .required = true, .max_length = 254})
          .value_or("");
  // trim is off so leading and trailing spaces stay part of the password, and the 4096 limit
  // bounds what reaches the hash.
  draft.password =
      reader
          .text("password",
                {.label = "Le mot de passe", .required = true, .max_length = 4096, .trim = false})
          .value_or("");
  draft.nom = reader.text("nom", {.label = "Le nom de la boutique", .required = true}).value_or("");
  // min = 1 refuses zero and negative ids while reading.
  draft.nature_id = reader.integer(
      "nature_id", {.label = "La nature", .required = true, .min = 1, .accept_text = true});
  // Runs only after every field is read, so one refusal can carry all of the body's problems.
  reader.finish();
  return draft;
}

// The initialisation form: `boutique` as the shop form sends it, and `manager`. Problems of
// either record are named after it ("manager.email"), in one answer.
std::pair<shops::ShopInput, ManagerDraft> decode_shop_with_manager(const Json& body) {
  http::BodyReader reader(body);
  // Both objects are required; a missing one gives nullptr, and nested then skips it.
  const Json* boutique = reader.object("boutique", "La boutique", true);
  const Json* manager = reader.object("manager", "Le gérant", true);
  // Each object gets its own reader. Its finish() refusal is caught and its messages are added to
  // the outer reader as "prefix.field", e.g. "email" of manager becomes "manager.email".
  const auto nested = [&](const Json* object, std::string_view prefix, auto read) {
    if (!object) return;
    http::BodyReader inner(*object);
    read(inner);
    try {
      inner.finish();
    } catch (const http::ApiError& refused) {
      for (const auto& [field, messages] : refused.field_errors().items()) {
        for (const Json& message : messages) {
          reader.add_error(std::string(prefix) + "." + field, message.get<std::string>());
        }
      }
    }
  };
  shops::ShopInput shop;
  ManagerDraft draft;
  // If boutique is missing, shop keeps its default values and the outer reader reports the
  // absence.
  nested(boutique, "boutique", [&](http::BodyReader& r) { shop = shops::read_shop_input(r); });
  // Missing values are the service's to report, with the shop's own problems.
  nested(manager, "manager", [&](http::BodyReader& r) {
    draft.name = r.text("name", {.label = "Le nom du gérant"}).value_or("");
    draft.email = r.text("email", {.label = "L'adresse email", .max_length = 254}).value_or("");
    draft.password =
        r.text("password", {.label = "Le mot de passe", .max_length = 4096, .trim = false})
            .value_or("");
    // No value_or here, so an absent telephone stays distinct from an empty one.
    draft.telephone = r.text("telephone", {.label = "Le téléphone", .max_length = 50});
  });
  // Throws with the outer errors and the re-filed nested ones together, so both records are
  // reported in one answer.
  reader.finish();
  return {shop, draft};
}

}  // namespace

void register_routes(http::RouteRegistry& routes, std::shared_ptr<SetupService> service) {
  routes.get("/api/setup/status", [service](Request&) {
    // The natures are answered as id, name and slug, and the array is empty once an owner exists.
    const SetupStatus status = service->status();
    Json natures = Json::array();
    for (const auto& nature : status.natures) {
      natures.push_back(Json{{"id", nature.id}, {"name", nature.name}, {"slug", nature.slug}});
    }
    return Response::json(Json{{"needs_owner", status.needs_owner}, {"natures", natures}});
  });
  routes.post("/api/setup/owner", [service](Request& request) {
    // Both checks come before the body is read, so a remote caller learns nothing about the form's
    // validation.
    if (!request.from_loopback || forwarded(request)) throw http::forbidden(texts::kLoopbackOnly);
    // true makes the service refuse with a conflict once any owner exists.
    const OwnerCreated created = service->create_owner(decode_owner(request.json()), true);
    const OwnerAccount account = service->owner_account(created);
    return Response::json(201,
                          Json{{"message", texts::kCreated},
                               {"user", users::to_json(account.user)},
                               {"boutique", shops::to_json(account.boutique, account.nature)}});
  });
  // An owner opens a shop together with the manager who will run it.
  routes.post("/api/boutiques/store-with-manager", [service](Request& request) {
    // Checked before the body is decoded, so a non-owner gets no field errors.
    shops::require_owner(*request.auth);
    const auto [shop, manager] = decode_shop_with_manager(request.json());
    // The account comes from the authenticated caller, never from the body.
    const ShopWithManager created =
        service->create_shop_with_manager(request.auth->account_id, shop, manager);
    const OwnerAccount account = service->manager_account(created);
    return Response::json(201, Json{{"message", texts::kShopWithManagerCreated},
                                    {"boutique", shops::to_json(account.boutique, account.nature)},
                                    {"manager", users::to_json(account.user)}});
  });
}

}  // namespace tobaro::setup
