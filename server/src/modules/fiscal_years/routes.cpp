/*
 * Exposes the fiscal-year endpoints under /api/anneeVente. Each handler checks its body with
 * BodyReader, calls FiscalYearService for the request's shop and returns the year encoded by
 * to_json, along with a message.
 */
#include "modules/fiscal_years/routes.hpp"

#include "http/body_reader.hpp"

namespace tobaro::fiscal_years {

using http::Json;
using http::Request;
using http::Response;

namespace {

Json to_json(const FiscalYear& year) {
  return Json{{"id", year.id},
              {"annee", year.annee},
              {"is_active", year.is_active},
              {"boutique_id", year.boutique_id},
              {"created_at", year.created_at}};
}

}  // namespace

void register_routes(http::RouteRegistry& routes, std::shared_ptr<FiscalYearService> service) {
  routes.get("/api/anneeVente", [service](Request& request) {
    Json list = Json::array();
    for (const FiscalYear& year : service->list(*request.boutique_id)) {
      list.push_back(to_json(year));
    }
    return Response::json(list);
  });
  routes.post("/api/anneeVente", [service](Request& request) {
    http::BodyReader reader(request.json());
    // annee is required and bounded by kFirstYear and kLastYear; is_active is optional and
    // defaults to true.
    const auto annee = reader.integer(
        "annee", {.label = "L'année", .required = true, .min = kFirstYear, .max = kLastYear});
    const auto is_active = reader.boolean("is_active", "Le statut");
    reader.finish();
    const FiscalYear year =
        service->create(*request.boutique_id, static_cast<int>(*annee), is_active.value_or(true));
    return Response::json(201, Json{{"message", texts::kCreated}, {"annee_vente", to_json(year)}});
  });
  routes.patch("/api/anneeVente/{id}/toggle-status", [service](Request& request) {
    const std::int64_t id = request.id_param("id");
    http::BodyReader(request.json()).finish();  // an object, whose fields are not used
    // The caller's user id is passed on to the service, which hands it to its toggle hook.
    const FiscalYear year = service->toggle(*request.boutique_id, id, request.auth->user_id);
    return Response::json(Json{{"message", texts::kToggled}, {"annee_vente", to_json(year)}});
  });
  routes.del("/api/anneeVente/{id}", [service](Request& request) {
    service->remove(*request.boutique_id, request.id_param("id"));
    return Response::json(Json{{"message", texts::kDeleted}});
  });
}

}  // namespace tobaro::fiscal_years
