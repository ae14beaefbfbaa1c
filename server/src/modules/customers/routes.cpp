/*
 * Exposes the customer service over HTTP. Each handler takes the shop id from the request, calls
 * one CustomerService method, and encodes what it returns as JSON. Only creation passes the
 * optional Idempotency-Key header into the form. A retried POST with a known key then answers 200
 * with "duplicate" set, instead of 201.
 */
#include "modules/customers/routes.hpp"

#include "http/request.hpp"
#include "http/response.hpp"
#include "modules/customers/encoding.hpp"

namespace tobaro::customers {

using http::Json;
using http::Request;
using http::Response;

namespace {

// Copies the header into an owned string. An absent header gives no key, so the creation is then
// checked only against the phone.
std::optional<std::string> header_key(const Request& request) {
  if (const auto header = request.header("Idempotency-Key")) return std::string(*header);
  return std::nullopt;
}

}  // namespace

void register_routes(http::RouteRegistry& routes, std::shared_ptr<CustomerService> service) {
  // Each handler captures the shared service by value, so the service lives as long as the
  // registry keeps the handler.
  routes.get("/api/clients", [service](Request& request) {
    return Response::json(customers_to_json(service->list(*request.boutique_id)));
  });
  routes.get("/api/clients/{id}", [service](Request& request) {
    return Response::json(
        profile_to_json(service->profile(*request.boutique_id, request.id_param("id"))));
  });
  routes.get("/api/clientsfidele", [service](Request& request) {
    return Response::json(ranking_to_json(service->loyal(*request.boutique_id)));
  });
  routes.post("/api/clients", [service](Request& request) {
    const CustomerForm form = read_form(request.json(), header_key(request));
    const Created done = service->create(*request.boutique_id, form);
    Json answer{{"message", "Nouveau client enregistré avec succès"},
                {"client", customer_to_json(done.client)}};
    // A replayed key returns the customer already recorded, with 200 and a flag, so the caller can
    // tell it apart from a fresh 201.
    if (done.duplicate) {
      answer["duplicate"] = true;
      return Response::json(200, answer);
    }
    return Response::json(201, answer);
  });
  routes.put("/api/clients/{id}", [service](Request& request) {
    const std::int64_t id = request.id_param("id");
    // An update carries no key. Only the fields the body flagged replace the stored ones.
    const CustomerForm form = read_form(request.json(), std::nullopt);
    const Customer done = service->update(*request.boutique_id, id, form);
    return Response::json(
        Json{{"message", "Client mis à jour avec succès"}, {"client", customer_to_json(done)}});
  });
  routes.del("/api/clients/{id}", [service](Request& request) {
    service->remove(*request.boutique_id, request.id_param("id"));
    return Response::json(Json{{"message", "Client supprimé avec succès"}});
  });
}

}  // namespace tobaro::customers
