#include "modules/invoices/routes.hpp"

#include "http/request.hpp"
#include "http/response.hpp"
#include "modules/invoices/encoding.hpp"

namespace tobaro::invoices {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<InvoiceService> service) {
  // The view reads the first element of a list.
  routes.get("/api/facture/{idVente}", [service](http::Request& request) {
    const InvoiceData data = service->find(*request.boutique_id, request.id_param("idVente"));
    return http::Response::json(http::Json::array({invoice_to_json(data)}));
  });
}

}  // namespace tobaro::invoices
