/*
 * Exposes the printer setting of one till and two ticket print actions over HTTP, each scoped to
 * the request's shop. The till comes from the X-Poste-Id header through till_of, and a setting is
 * shown as {type, nom}, or as null when none is stored.
 */
#include "modules/printing/routes.hpp"

#include "domain/refusal.hpp"
#include "http/body_reader.hpp"
#include "http/request.hpp"
#include "http/response.hpp"

namespace tobaro::printing {

using http::Json;
using http::Request;
using http::Response;

namespace {

Json setting_to_json(const std::optional<PrinterSetting>& s) {
  // No setting serializes as JSON null.
  if (!s) return nullptr;
  return Json{{"type", s->kind == PrinterSetting::Kind::device ? "peripherique" : "file"},
              {"nom", s->name}};
}

// An absent or empty header means the till "principal"; a malformed header makes till_of throw a
// 422 refusal.
std::string till(const Request& request) { return till_of(request.header("X-Poste-Id")); }

}  // namespace

void register_routes(http::RouteRegistry& routes, std::shared_ptr<PrintingService> service) {
  routes.get("/api/impression/imprimante", [service](Request& request) {
    const std::string poste = till(request);
    return Response::json(
        Json{{"poste", poste},
             {"imprimante", setting_to_json(service->printer(*request.boutique_id, poste))}});
  });
  // {type: "file" | "peripherique" | "aucune", nom}: a raw queue, a device path, or none.
  routes.put("/api/impression/imprimante", [service](Request& request) {
    const std::string poste = till(request);
    http::BodyReader reader(request.json());
    const std::string type =
        reader.text("type", {.label = "Le type", .required = true}).value_or("");
    const std::string nom = reader.text("nom", {.label = "Le nom"}).value_or("");
    // The type check is skipped when reading has already failed, so a missing type reports only
    // the required-field error.
    if (!reader.failed() && type != "file" && type != "peripherique" && type != "aucune") {
      reader.add_error("type", "Le type d'imprimante n'est pas valide.");
    }
    reader.finish();
    // "aucune" leaves the setting empty, which makes set_printer delete the stored one. Any other
    // type carries nom, and set_printer checks that it is valid.
    std::optional<PrinterSetting> setting;
    if (type != "aucune") {
      setting = PrinterSetting{.kind = type == "peripherique" ? PrinterSetting::Kind::device
                                                              : PrinterSetting::Kind::queue,
                               .name = nom};
    }
    service->set_printer(*request.boutique_id, poste, setting);
    return Response::json(Json{{"message", "Imprimante enregistrée."},
                               {"poste", poste},
                               {"imprimante", setting_to_json(setting)}});
  });
  routes.post("/api/impression/ticket/{id}", [service](Request& request) {
    // The id names the sale to print, and the service checks the printer before fetching it.
    service->print_sale(*request.boutique_id, till(request), request.id_param("id"));
    return Response::json(Json{{"message", "Ticket envoyé à l'imprimante."}});
  });
  routes.post("/api/impression/ticket-z/{id}", [service](Request& request) {
    service->print_ticket_z(*request.boutique_id, till(request), request.id_param("id"));
    return Response::json(Json{{"message", "Ticket Z envoyé à l'imprimante."}});
  });
}

}  // namespace tobaro::printing
