/*
 * Maps the expense HTTP endpoints onto ExpenseService. Each handler takes the shop from the
 * request's boutique_id, parses the query or the JSON body, calls one service method and wraps the
 * result as JSON with a French message. Only creation reads the Idempotency-Key header, and it
 * tells a replay apart by its status code.
 */
#include "modules/expenses/routes.hpp"

#include "domain/refusal.hpp"
#include "http/request.hpp"
#include "http/response.hpp"
#include "modules/expenses/encoding.hpp"
#include "util/decimal.hpp"
#include "util/time.hpp"

namespace tobaro::expenses {

using http::Json;
using http::Request;
using http::Response;

namespace {

// Rows per page, passed both to the service and to page_to_json so that the page arithmetic
// matches the query.
constexpr std::int64_t kPerPage = 15;

// A whole number from the query; `fallback` when absent or not one (a page 0 or "abc" is the
// first page rather than an error: the list screen only ever sends what it showed).
std::int64_t query_number(const Request& request, std::string_view key, std::int64_t fallback,
                          std::int64_t min, std::int64_t max) {
  const auto text = request.query.get(key);
  if (!text) return fallback;
  const auto value = util::parse_whole(*text);
  if (!value || *value < min || *value > max) return fallback;
  return *value;
}

}  // namespace

void register_routes(http::RouteRegistry& routes, std::shared_ptr<ExpenseService> service) {
  routes.get("/api/expenses", [service](Request& request) {
    // Pages run from 1; a missing value or anything outside 1 to 1,000,000 falls back to page 1.
    const std::int64_t page = query_number(request, "page", 1, 1, 1'000'000);
    return Response::json(
        page_to_json(service->list(*request.boutique_id, page, kPerPage), page, kPerPage));
  });
  routes.get("/api/expenses/dashboard", [service](Request& request) {
    // A missing year, or one outside 2000 to 2100, falls back to the current UTC year, not to the
    // shop's local one.
    const auto year =
        static_cast<int>(query_number(request, "year", util::current_year_utc(), 2000, 2100));
    return Response::json(dashboard_to_json(service->dashboard(*request.boutique_id, year)));
  });
  routes.get("/api/expenses/{id}", [service](Request& request) {
    return Response::json(
        expense_to_json(service->one(*request.boutique_id, request.id_param("id"))));
  });
  routes.post("/api/expenses", [service](Request& request) {
    ExpenseInput input = read_expense(request.json());
    // When the header is sent, it replaces any key read from the body.
    if (const auto header = request.header("Idempotency-Key")) input.cle = std::string(*header);
    const SavedExpense saved = service->create(*request.auth, *request.boutique_id, input);
    Json answer{{"message", "Dépense créée avec succès"}, {"data", expense_to_json(saved.expense)}};
    // A replay of a key that was already used answers 200 with duplicate set to true; a fresh
    // expense answers 201.
    if (saved.duplicate) {
      answer["duplicate"] = true;
      return Response::json(200, answer);
    }
    return Response::json(201, answer);
  });
  routes.put("/api/expenses/{id}", [service](Request& request) {
    const std::int64_t id = request.id_param("id");
    const ExpenseInput input = read_expense(request.json());
    return Response::json(Json{{"message", "Dépense mise à jour"},
                               {"data", expense_to_json(service->update(
                                            *request.auth, *request.boutique_id, id, input))}});
  });
  routes.del("/api/expenses/{id}", [service](Request& request) {
    service->remove(*request.auth, *request.boutique_id, request.id_param("id"));
    return Response::json(Json{{"message", "Dépense supprimée avec succès"}});
  });
}

}  // namespace tobaro::expenses
