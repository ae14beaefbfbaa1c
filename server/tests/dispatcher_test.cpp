/*
 * Tests the HTTP dispatcher, which routes each request to its handler and runs a guard before any
 * non-public route. It turns handler exceptions into JSON errors and adds CORS and cache headers
 * to every answer. The tests also cover CorsPolicy, which echoes only listed origins, derives an
 * origin from an address and answers preflights. A fixture builds a dispatcher with four routes,
 * the default origins for port 8001 and no web root. Its guard denies unless the test passes its
 * own.
 */
#include "http/dispatcher.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/temp_dir.hpp"

namespace tobaro::http {
namespace {

// Wraps Request::make so that tests can leave out headers and body.
Request make_request(std::string method, std::string target, Headers headers = {},
                     std::string body = {}) {
  return Request::make(std::move(method), std::move(target), std::move(headers), std::move(body));
}

Headers with_origin(std::string origin) {
  Headers headers;
  headers.set("Origin", std::move(origin));
  return headers;
}

class DispatcherTest : public ::testing::Test {
 protected:
  // The default deny_all_guard makes the admin-only route answer 401 when a test supplies no guard
  // of its own.
  Dispatcher make(AccessGuard guard = deny_all_guard) {
    Router router;
    router.get("/api/ok", RouteAccess::public_route(), [](Request&) {
      return Response::json(Json{{"status", "ok"}});
    });
    router.get("/api/throws", RouteAccess::public_route(),
               [](Request&) -> Response { throw std::runtime_error("SELECT * FROM secret"); });
    router.get("/api/refuses", RouteAccess::public_route(),
               [](Request&) -> Response { throw conflict("Journée déjà clôturée."); });
    router.get("/api/private/{id}", RouteAccess::roles_only({Role::admin}), [](Request& request) {
      return Response::json(
          Json{{"user", request.auth ? request.auth->user_id : 0}, {"id", request.id_param("id")}});
    });
    // std::nullopt here means no web root, so a path outside the routes gets 404.
    return Dispatcher(std::move(router), CorsPolicy(CorsPolicy::default_origins(8001)),
                      std::nullopt, std::move(guard));
  }
};

TEST_F(DispatcherTest, EveryAnswerCarriesNoStoreAndTheAllowedOrigin) {
  const Dispatcher dispatcher = make();
  // The targets cover success, a throwing handler, a refusal, an unknown API path, a guarded
  // route, a non-API path and a malformed percent escape. Each runs with three methods, so the
  // headers must appear on errors and preflights too.
  for (const char* target : {"/api/ok", "/api/throws", "/api/refuses", "/api/unknown",
                             "/api/private/1", "/ailleurs", "/api/ok?x=%zz"}) {
    for (const char* method : {"GET", "POST", "OPTIONS"}) {
      Request request = make_request(method, target, with_origin("tobaro://localhost"));
      const Response response = dispatcher.handle(request);
      EXPECT_EQ(response.headers.get("Access-Control-Allow-Origin"), "tobaro://localhost")
          << method << " " << target;
      EXPECT_EQ(response.headers.get("Cache-Control"), "no-store") << method << " " << target;
      EXPECT_EQ(response.headers.get("Vary"), "Origin");
    }
  }
}

TEST_F(DispatcherTest, HandlerExceptionBecomesABare500) {
  const Dispatcher dispatcher = make();
  Request request = make_request("GET", "/api/throws");
  const Response response = dispatcher.handle(request);
  EXPECT_EQ(response.status, 500);
  // The generic text is given under both error and message, and the exception's own text is not.
  EXPECT_EQ(response.body,
            R"({"error":"Erreur interne du serveur.","message":"Erreur interne du serveur."})");
}

TEST_F(DispatcherTest, ExpectedRefusalKeepsItsStatusAndText) {
  const Dispatcher dispatcher = make();
  Request request = make_request("GET", "/api/refuses");
  const Response response = dispatcher.handle(request);
  EXPECT_EQ(response.status, 409);
  EXPECT_EQ(Json::parse(response.body)["message"], "Journée déjà clôturée.");
}

// Only non-public routes call the guard, and the guard is what fills request.auth. The handler
// then reads the user id from it and takes {id} from the path as a number.
TEST_F(DispatcherTest, NonPublicRoutesGoThroughTheGuardWhichDeniesByDefault) {
  {
    const Dispatcher dispatcher = make();
    Request request = make_request("GET", "/api/private/5");
    EXPECT_EQ(dispatcher.handle(request).status, 401);
  }
  int guard_calls = 0;
  const Dispatcher dispatcher = make([&](Request& request, const RouteAccess& access) {
    ++guard_calls;
    EXPECT_EQ(access.roles, std::vector<Role>{Role::admin});
    request.auth = AuthContext{.user_id = 77, .role = Role::admin};
  });
  Request private_request = make_request("GET", "/api/private/5");
  const Response response = dispatcher.handle(private_request);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(Json::parse(response.body), Json({{"user", 77}, {"id", 5}}));
  Request public_request = make_request("GET", "/api/ok");
  EXPECT_EQ(dispatcher.handle(public_request).status, 200);
  // One call only: the public /api/ok route bypassed the guard.
  EXPECT_EQ(guard_calls, 1);
}

TEST_F(DispatcherTest, WithoutWebRootEveryOtherPathIs404) {
  const Dispatcher dispatcher = make();
  Request request = make_request("GET", "/index.html");
  EXPECT_EQ(dispatcher.handle(request).status, 404);
  // A target in absolute form is refused with 400 instead of being routed.
  Request absolute = make_request("GET", "http://127.0.0.1:8001/api/ok");
  EXPECT_EQ(dispatcher.handle(absolute).status, 400);
}

// A listed entry with a trailing slash still matches the origin written without it. Matching is
// otherwise exact and case-sensitive: another port, a longer host, "null" or an empty header gets
// no Allow-Origin.
TEST(CorsPolicy, EchoesOnlyListedOrigins) {
  CorsPolicy cors({"tobaro://localhost", "http://127.0.0.1:8001", "http://localhost:8001",
                   "http://localhost:4200", "https://caisse.example/"});
  struct Case {
    std::string_view origin;
    bool allowed;
  };
  const Case cases[] = {
      {"tobaro://localhost", true},
      {"http://127.0.0.1:8001", true},
      {"http://localhost:8001", true},
      {"http://localhost:4200", true},
      {"https://caisse.example", true},
      {"http://localhost:4201", false},
      {"http://127.0.0.1:8002", false},
      {"tobaro://localhost.evil", false},
      {"null", false},
      {"", false},
      {"TOBARO://LOCALHOST", false},
  };
  for (const auto& c : cases) {
    Request request = make_request("GET", "/api/ok", with_origin(std::string(c.origin)));
    Response response;
    cors.decorate(request, response);
    EXPECT_EQ(response.headers.get("Access-Control-Allow-Origin").has_value(), c.allowed)
        << c.origin;
  }
}

// origin_of keeps the scheme, host and port, bracketed IPv6 included. It gives nullopt for an
// empty host, for an ftp address and for an address with no scheme.
TEST(CorsPolicy, OriginOfAnAddressDropsPathQueryAndFragmentOnly) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"http://10.0.0.5:8001", "http://10.0.0.5:8001"},
      {"http://10.0.0.5:8001/", "http://10.0.0.5:8001"},
      {"https://caisse.example.org/images/x.png?v=2", "https://caisse.example.org"},
      {"http://[fe80::1]:8001#top", "http://[fe80::1]:8001"},
      {"http://", std::nullopt},
      {"ftp://10.0.0.5", std::nullopt},
      {"10.0.0.5:8001", std::nullopt},
  };
  for (const auto& [url, origin] : cases) {
    EXPECT_EQ(CorsPolicy::origin_of(url), origin) << url;
  }
}

// Private-network permission is echoed only when the preflight sends
// Access-Control-Request-Private-Network. The methods, the headers and the 7200-second max age
// come back as fixed values.
TEST(CorsPolicy, PreflightListsMethodsHeadersAndPrivateNetworkOnlyWhenAsked) {
  CorsPolicy cors(CorsPolicy::default_origins(8001));
  Headers asked = with_origin("tobaro://localhost");
  asked.set("Access-Control-Request-Method", "POST");
  asked.set("Access-Control-Request-Private-Network", "true");
  const Response response = cors.preflight(make_request("OPTIONS", "/api/ventes", asked));
  EXPECT_EQ(response.status, 204);
  EXPECT_EQ(response.headers.get("Access-Control-Allow-Methods"),
            "GET, POST, PUT, PATCH, DELETE, OPTIONS");
  EXPECT_EQ(response.headers.get("Access-Control-Allow-Headers"),
            "Authorization, Content-Type, Accept, X-Boutique-Id, X-Platform");
  EXPECT_EQ(response.headers.get("Access-Control-Max-Age"), "7200");
  EXPECT_EQ(response.headers.get("Access-Control-Allow-Private-Network"), "true");

  // The same origin without the private-network request header, which must leave that answer
  // header out.
  const Response plain =
      cors.preflight(make_request("OPTIONS", "/api/ventes", with_origin("tobaro://localhost")));
  EXPECT_FALSE(plain.headers.get("Access-Control-Allow-Private-Network").has_value());
}

}  // namespace
}  // namespace tobaro::http
