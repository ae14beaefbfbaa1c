// In-process cost of the request pipeline without the network: routing a realistic table,
// parsing a query string, encoding an error body.
#include <benchmark/benchmark.h>

#include "http/dispatcher.hpp"

namespace {

using namespace tobaro::http;

// Builds 78 routes: GET and POST on each of 15 bases, GET, PUT and DELETE on base/{id}, plus three
// others. Every handler is public and answers no content, so matching and dispatch dominate the
// cost.
Router realistic_router() {
  Router router;
  const auto open = RouteAccess::public_route();
  const auto handler = [](Request&) { return Response::no_content(); };
  for (const char* resource :
       {"produits", "categories", "clients", "ventes", "credits", "depenses", "rapports",
        "boutiques", "natures", "transferts", "proformas", "user", "comptabilite/comptes",
        "comptabilite/ecritures", "anneeVente"}) {
    const std::string base = std::string("/api/") + resource;
    router.get(base, open, handler);
    router.post(base, open, handler);
    router.get(base + "/{id}", open, handler);
    router.put(base + "/{id}", open, handler);
    router.del(base + "/{id}", open, handler);
  }
  router.patch("/api/anneeVente/{id}/toggle-status", open, handler);
  router.get("/api/ventesparjour/{jour}/{boutique}", open, handler);
  router.get("/api/health", open, handler);
  return router;
}

void BM_RouteMatch(benchmark::State& state) {
  const Router router = realistic_router();
  // The path is split once, outside the loop, so only match is timed. Its first segments are the
  // same as those of the /api/anneeVente/{id} routes.
  const auto segments = split_path("/api/anneeVente/12/toggle-status");
  for (auto _ : state) benchmark::DoNotOptimize(router.match("PATCH", segments));
}
BENCHMARK(BM_RouteMatch);

void BM_DispatchHealth(benchmark::State& state) {
  const Dispatcher dispatcher(realistic_router(), CorsPolicy(CorsPolicy::default_origins(8001)),
                              std::nullopt);
  Headers headers;
  headers.set("Origin", "tobaro://localhost");
  // The request is built inside the loop, so its construction is timed along with the dispatch.
  for (auto _ : state) {
    Request request = Request::make("GET", "/api/health", headers);
    benchmark::DoNotOptimize(dispatcher.handle(request));
  }
}
BENCHMARK(BM_DispatchHealth);

void BM_QueryParse(benchmark::State& state) {
  for (auto _ : state) {
    // The query string holds percent-encoding and a plus sign, so decoding is part of the measured
    // cost.
    benchmark::DoNotOptimize(
        QueryParams::parse("boutique_id=3&search=caf%C3%A9+noir&page=2&per_page=20&sort=-date"));
  }
}
BENCHMARK(BM_QueryParse);

void BM_ErrorBody(benchmark::State& state) {
  // Times building the body of a not-found error response.
  for (auto _ : state) benchmark::DoNotOptimize(Response::error(not_found()));
}
BENCHMARK(BM_ErrorBody);

}  // namespace

BENCHMARK_MAIN();
