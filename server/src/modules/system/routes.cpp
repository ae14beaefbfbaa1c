/*
 * Registers the health route and a set of diagnostic routes that exercise request handling without
 * business data. Health answers the status and version from SystemService. The diagnostic routes
 * echo query and body, decode a path id, throw from a handler, sleep on request, and sit behind
 * the signed-in access check, each answering JSON.
 */
#include "modules/system/routes.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace tobaro::system {

using http::Json;
using http::Request;
using http::Response;
using http::RouteAccess;

void register_routes(http::RouteRegistry& routes, std::shared_ptr<const SystemService> service) {
  routes.get("/api/health", [service](Request&) {
    const Health health = service->health();
    Json body = Json::object();
    body["status"] = health.status;
    body["version"] = health.version;
    return Response::json(body);
  });
}

namespace {

Json query_object(const Request& request) {
  Json query = Json::object();
  // Copies every decoded query item into a JSON object keyed by name, so the echo shows what the
  // query decoder produced.
  for (const auto& [key, value] : request.query.items()) query[key] = value;
  return query;
}

}  // namespace

void register_diagnostic_routes(http::Router& router) {
  router.get("/api/diagnostics/echo", RouteAccess::public_route(), [](Request& request) {
    return Response::json(Json{{"query", query_object(request)}});
  });
  router.post("/api/diagnostics/echo", RouteAccess::public_route(), [](Request& request) {
    return Response::json(Json{{"body", request.json()}, {"query", query_object(request)}});
  });
  router.get("/api/diagnostics/items/{id}", RouteAccess::public_route(), [](Request& request) {
    // The path segment goes through the same id decoding that business routes use.
    return Response::json(Json{{"id", request.id_param("id")}});
  });
  router.get("/api/diagnostics/failure", RouteAccess::public_route(), [](Request&) -> Response {
    // Throws so the pipeline's handling of an uncaught handler exception can be observed.
    throw std::runtime_error("détail interne : /var/lib/secret.sqlite");
  });
  // Stands for blocking work (password hashing, a document): it must not hold up other
  // connections.
  router.get("/api/diagnostics/slow", RouteAccess::public_route(), [](Request& request) {
    const std::string_view text = request.query.get("ms").value_or("100");
    int ms = 100;
    // A missing parameter means 100; if parsing fails from_chars leaves `ms` at 100, and parsing
    // stops at the first non-digit, so "50x" gives 50.
    std::from_chars(text.data(), text.data() + text.size(), ms);
    // The sleep is clamped to 0–2000 ms, so "5000" sleeps 2000 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(ms, 0, 2000)));
    return Response::json(Json{{"slept_ms", ms}});
  });
  // The only diagnostic route requiring a signed-in caller, for testing the access guard.
  router.get("/api/diagnostics/protected", RouteAccess::signed_in(), [](Request&) {
    return Response::json(Json{{"status", "ok"}});
  });
}

}  // namespace tobaro::system
