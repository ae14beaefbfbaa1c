/*
 * Checks the HTTP router on its own. The fixture registers public routes whose handlers answer
 * {"route": name}. outcome() turns a lookup into that body, into "404" when no pattern fits the
 * path, or into "405" plus the allowed methods when the path fits only under other methods. The
 * cases pin literal-over-parameter precedence per method, trailing slashes, case-sensitive
 * matching, HEAD served by GET routes and OPTIONS always allowed. They also cover percent-decoded
 * parameters and the refusal, at registration, of malformed or duplicate patterns.
 */
#include "http/router.hpp"

#include <gtest/gtest.h>

namespace tobaro::http {
namespace {

Handler named(std::string name) {
  // The lambda captures its own copy of name, so the handler stays valid after named returns.
  return [name](Request&) { return Response::json(Json{{"route", name}}); };
}

class RouterTest : public ::testing::Test {
 protected:
  RouterTest() {
    const auto open = RouteAccess::public_route();
    router_.get("/api/health", open, named("health"));
    router_.get("/api/produits", open, named("produits.index"));
    router_.post("/api/produits", open, named("produits.store"));
    router_.get("/api/produits/corbeille", open, named("produits.corbeille"));
    router_.get("/api/produits/{id}", open, named("produits.show"));
    router_.put("/api/produits/{id}", open, named("produits.update"));
    router_.del("/api/produits/{id}", open, named("produits.destroy"));
    router_.patch("/api/anneeVente/{id}/toggle-status", open, named("annee.toggle"));
    router_.get("/api/ventesparjour/{jour}/{boutique}", open, named("ventes.jour"));
    // A pattern with a parameter before a literal. The export case below shows how it ranks
    // against /api/produits/{id}.
    router_.get("/api/{module}/export", open, named("module.export"));
    // Registered for HEAD alone. GET on this path has no GET route to serve it, so it answers 405.
    router_.add("HEAD", "/api/ping", open, named("ping.head"));
  }

  // The name of the route that runs, or "404" / "405 <Allow>".
  std::string outcome(std::string_view method, std::string_view path) const {
    // When no route matches, allowed_methods lists the methods registered for patterns that fit
    // the path. Empty means no pattern fits at all.
    const auto match = router_.match(method, split_path(path));
    if (match.route) {
      // The handlers ignore their request, so a default-constructed one is enough.
      Request request;
      return match.route->handler(request).body;
    }
    if (match.allowed_methods.empty()) return "404";
    std::string allow;
    // Joined with commas in the router's order. For example, GET and POST on /api/produits give
    // "GET,POST,HEAD,OPTIONS": HEAD follows GET, and OPTIONS comes last.
    for (const auto& m : match.allowed_methods) allow += (allow.empty() ? "" : ",") + m;
    return "405 " + allow;
  }

  Router router_;
};

std::string route_body(std::string_view name) {
  // Must equal the compact serialisation of Json{{"route", name}}, without spaces, for example
  // {"route":"health"}.
  return R"({"route":")" + std::string(name) + "\"}";
}

TEST_F(RouterTest, PicksTheRouteOrAnswers404Or405) {
  struct Case {
    std::string_view method;
    std::string_view path;
    std::string expected;
  };
  // A trailing slash still matches, and HEAD is answered by the GET route. Segments compare
  // case-sensitively, and an empty segment never fills a parameter. An unknown method such as BREW
  // gets 405 rather than 404.
  const Case cases[] = {
      {"GET", "/api/health", route_body("health")},
      {"GET", "/api/health/", route_body("health")},
      {"HEAD", "/api/health", route_body("health")},
      {"GET", "/api/Health", "404"},
      {"GET", "/api/health/extra", "404"},
      {"GET", "/api", "404"},
      {"GET", "/api/produits", route_body("produits.index")},
      {"POST", "/api/produits", route_body("produits.store")},
      {"DELETE", "/api/produits", "405 GET,POST,HEAD,OPTIONS"},
      // A literal segment wins over a parameter at the same place.
      {"GET", "/api/produits/corbeille", route_body("produits.corbeille")},
      {"GET", "/api/produits/12", route_body("produits.show")},
      // ...but only among routes of the request's method.
      {"DELETE", "/api/produits/corbeille", route_body("produits.destroy")},
      {"POST", "/api/produits/12", "405 GET,PUT,DELETE,HEAD,OPTIONS"},
      {"PATCH", "/api/anneeVente/3/toggle-status", route_body("annee.toggle")},
      {"PUT", "/api/anneeVente/3/toggle-status", "405 PATCH,OPTIONS"},
      {"PATCH", "/api/anneeVente//toggle-status", "404"},
      {"PATCH", "/api/anneevente/3/toggle-status", "404"},
      {"GET", "/api/ventesparjour/2025-03-01/4", route_body("ventes.jour")},
      {"GET", "/api/ventesparjour/2025-03-01", "404"},
      {"GET", "/api/clients/export", route_body("module.export")},
      // The leftmost literal decides between two partly literal patterns.
      {"GET", "/api/produits/export", route_body("produits.show")},
      {"HEAD", "/api/ping", route_body("ping.head")},
      {"GET", "/api/ping", "405 HEAD,OPTIONS"},
      {"BREW", "/api/health", "405 GET,HEAD,OPTIONS"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(c.method, c.path), c.expected) << c.method << " " << c.path;
  }
}

TEST_F(RouterTest, ExtractsDecodedParameters) {
  // %2D is decoded to "-" before the value is stored. Parameters are keyed by the names written in
  // the pattern, and the route keeps its pattern text as registered.
  const auto match = router_.match("GET", split_path("/api/ventesparjour/2025%2D03%2D01/7"));
  ASSERT_NE(match.route, nullptr);
  const PathParams expected{{"jour", "2025-03-01"}, {"boutique", "7"}};
  EXPECT_EQ(match.params, expected);
  EXPECT_EQ(match.route->pattern, "/api/ventesparjour/{jour}/{boutique}");
}

TEST(Router, RefusesMalformedOrDuplicateRoutesAtRegistration) {
  const auto open = RouteAccess::public_route();
  const auto handler = [](Request&) { return Response::no_content(); };
  Router router;
  router.get("/api/produits/{id}", open, handler);
  // A pattern on the same method that differs only in its parameter name clashes, while another
  // method on the same pattern is accepted.
  EXPECT_THROW(router.get("/api/produits/{autre}", open, handler), std::logic_error);
  EXPECT_NO_THROW(router.put("/api/produits/{id}", open, handler));
  // The bad patterns: no leading slash, empty, an empty segment, empty braces, an unclosed brace,
  // a brace inside a segment, a repeated name, and a hyphen in a name.
  for (const char* bad :
       {"api/x", "", "/api//x", "/api/{}", "/api/{id", "/api/x{y}", "/api/{a}/{a}", "/api/{a-b}"}) {
    EXPECT_THROW(router.get(bad, open, handler), std::logic_error) << bad;
  }
}

}  // namespace
}  // namespace tobaro::http
