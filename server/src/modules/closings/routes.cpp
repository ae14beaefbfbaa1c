/*
 * Maps the closing and daily report endpoints onto one shared ClosingService. Each handler takes
 * the shop id and inputs from the request, calls one service method and shapes its answer as JSON
 * or as a PDF download. The report list's query parameters are normalised here: invalid day
 * filters are dropped, the search text is lowered, stripped and capped, and the page is clamped.
 * Dates given to the other calls are checked by the service. Refusals thrown by the service or the
 * body reader propagate out of the handlers.
 */
#include "modules/closings/routes.hpp"

#include <algorithm>
#include <cctype>

#include "domain/refusal.hpp"
#include "http/body_reader.hpp"
#include "http/request.hpp"
#include "http/response.hpp"
#include "modules/closings/encoding.hpp"
#include "util/decimal.hpp"
#include "util/time.hpp"

namespace tobaro::closings {

using http::Json;
using http::Request;
using http::Response;

namespace {

// The page size is fixed; the client cannot choose it.
constexpr std::int64_t kReportsPerPage = 20;

// An absent key and an empty value both come back as an empty string, which the filters and the
// service read as "not given".
std::string query_text(const Request& request, std::string_view key) {
  const auto value = request.query.get(key);
  return value ? std::string(*value) : std::string();
}

// A day filter of the list: kept when it is a day, dropped otherwise (the list then shows
// more, never an error for a half-typed date).
std::string day_filter(const Request& request, std::string_view key) {
  std::string text = query_text(request, key);
  return util::valid_day_year(text) ? text : std::string();
}

}  // namespace

// Each lambda holds a copy of the shared_ptr, so the service lives as long as the routes do. The
// handlers expect request.boutique_id, and request.auth for closing, to be set before they run.
void register_routes(http::RouteRegistry& routes, std::shared_ptr<ClosingService> service) {
  // The date text is passed on as given. The service refuses it with a 422 unless it is empty or a
  // valid day, and empty means the shop's today.
  routes.get("/api/caisse/session-status", [service](Request& request) {
    return Response::json(
        session_to_json(service->session(*request.boutique_id, query_text(request, "date"))));
  });
  routes.post("/api/caisse/cloturer", [service](Request& request) {
    const ClosingInput input = read_closing(request.json());
    const ClosingResult done = service->close(*request.auth, *request.boutique_id, input);
    // Answers 201 with the stored report, the Z ticket, and a ready WhatsApp message and link for
    // the client to open.
    return Response::json(201, Json{{"message", "Clôture de caisse validée et enregistrée !"},
                                    {"report", report_to_json(done.report)},
                                    {"ticket_z", ticket_to_json(done.ticket)},
                                    {"whatsapp_message", done.whatsapp_message},
                                    {"whatsapp_link", done.whatsapp_link}});
  });
  // The path id is a report id; the answer is the Z ticket of that report's closing.
  routes.get("/api/caisse/ticket-z/{id}", [service](Request& request) {
    return Response::json(
        ticket_to_json(service->ticket_z(*request.boutique_id, request.id_param("id"))));
  });
  routes.get("/api/rapports", [service](Request& request) {
    // Invalid day filters become empty, which leaves that side of the range open.
    ReportFilter filter{.start_date = day_filter(request, "start_date"),
                        .end_date = day_filter(request, "end_date"),
                        .search = query_text(request, "search")};
    // Lowered to match lower(b.nom) in the query.
    std::transform(filter.search.begin(), filter.search.end(), filter.search.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // A LIKE pattern made of the user's text: its own wildcards are taken literally by
    // dropping them, which a date or a shop name never needs.
    std::erase_if(filter.search, [](char ch) { return ch == '%' || ch == '_'; });
    if (filter.search.size() > 100) filter.search.resize(100);
    std::int64_t page = 1;
    if (const auto text = request.query.get("page")) {
      // An unparsable page becomes 1, and any number is held within 1..1 000 000, so the offset
      // computed from it is never negative.
      page = std::clamp<std::int64_t>(util::parse_whole(*text).value_or(1), 1, 1'000'000);
    }
    return Response::json(
        reports_to_json(service->reports(*request.boutique_id, filter, page, kReportsPerPage), page,
                        kReportsPerPage));
  });
  routes.post("/api/rapports/generer", [service](Request& request) {
    http::BodyReader reader(request.json());
    // The date is required text of at most 10 characters; its format is checked by the service.
    const std::string day =
        reader.text("date", {.label = "La date", .required = true, .max_length = 10}).value_or("");
    // Optional shop id, accepted as a number or as text. The service refuses it with 403 when it
    // names a shop other than the caller's.
    const auto shop = reader.integer("boutique_id", {.label = "La boutique", .accept_text = true});
    reader.finish();
    const GeneratedReport done = service->generate(*request.boutique_id, day, shop);
    // 201 for a newly created report, 200 when an existing one was refreshed.
    return Response::json(
        done.created ? 201 : 200,
        Json{{"message", done.created ? "Rapport généré avec succès" : "Rapport mis à jour"},
             {"report", report_to_json(done.report)}});
  });
  routes.get("/api/rapports/{id}/download", [service](Request& request) {
    ClosingService::Pdf pdf = service->report_pdf(*request.boutique_id, request.id_param("id"));
    Response response;
    response.headers.set("Content-Type", "application/pdf");
    // The download's file name carries the report's day.
    response.headers.set("Content-Disposition",
                         "attachment; filename=\"rapport-" + pdf.day + ".pdf\"");
    response.headers.set("Cache-Control", "no-store");
    response.body = std::move(pdf.bytes);
    return response;
  });
  routes.post("/api/rapports/{id}/whatsapp", [service](Request& request) {
    service->send_whatsapp(*request.boutique_id, request.id_param("id"));
    // This answer is sent only on success; failures arrive as refusals from the service.
    return Response::json(Json{{"message", "Message WhatsApp envoyé"}});
  });
}

}  // namespace tobaro::closings
