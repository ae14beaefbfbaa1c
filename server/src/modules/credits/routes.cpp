/*
 * Maps the credit and proforma HTTP endpoints onto one shared CreditService. Each handler reads
 * the shop from the request, calls one service method and encodes the result. The credit list and
 * the aged balance are returned as ready-made JSON text, the rest as Json values. Refusals thrown
 * by the body readers or the service are not caught here.
 */
#include "modules/credits/routes.hpp"

#include "http/request.hpp"
#include "http/response.hpp"
#include "modules/credits/encoding.hpp"

namespace tobaro::credits {

using http::Json;
using http::Request;
using http::Response;

// Every lambda captures the shared_ptr, so the service lives as long as the routes. Each handler
// dereferences request.boutique_id, and request.auth where used, without checking it.
void register_routes(http::RouteRegistry& routes, std::shared_ptr<CreditService> service) {
  routes.get("/api/credits", [service](Request& request) {
    return Response::json_text(200,
                               credit_rows_to_text(service->credit_sales(*request.boutique_id)));
  });
  routes.get("/api/credits/statement/{id}", [service](Request& request) {
    return Response::json(
        credit_file_to_json(service->file(*request.boutique_id, request.id_param("id"))));
  });
  routes.get("/api/credits/statement/{id}/history", [service](Request& request) {
    return Response::json(
        movements_to_json(service->movements(*request.boutique_id, request.id_param("id"))));
  });
  routes.post("/api/credits/payments", [service](Request& request) {
    std::optional<std::string> key;
    // Without the header the key stays nullopt.
    if (const auto header = request.header("Idempotency-Key")) key = std::string(*header);
    const InstallmentRequest installment = read_installment(request.json(), key);
    const RecordedInstallment done =
        service->record_installment(*request.auth, *request.boutique_id, installment);
    // No `message`: the screen shows its own success text.
    Json answer{{"paiement", payment_to_json(done.paiement)},
                {"vente_id", done.paiement.vente_id},
                {"montant_restant", done.montant_restant},
                {"statut", done.statut}};
    // A retry whose key was already recorded answers 200 with duplicate set and the stored
    // payment; a new payment answers 201.
    if (done.duplicate) {
      answer["duplicate"] = true;
      return Response::json(200, answer);
    }
    return Response::json(201, answer);
  });
  routes.get("/api/clients/aging-balance", [service](Request& request) {
    return Response::json_text(200, aging_to_text(service->aging(*request.boutique_id)));
  });
  routes.get("/api/proformas", [service](Request& request) {
    return Response::json(proformas_to_json(service->proformas(*request.boutique_id)));
  });
  routes.post("/api/proformas/{id}/convert", [service](Request& request) {
    const ConversionRequest conversion = read_conversion(request.json());
    const std::int64_t id = service->convert_proforma(*request.auth, *request.boutique_id,
                                                      request.id_param("id"), conversion);
    // The converted sale keeps its id, and its invoice is inserted for that same id, so both
    // fields carry one value.
    return Response::json(200, Json{{"venteID", id}, {"factID", id}});
  });
}

}  // namespace tobaro::credits
