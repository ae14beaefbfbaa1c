// The real tobaro-server over a real SQLite file, spoken to over loopback HTTP.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "support/http_client.hpp"
#include "support/server_process.hpp"
#include "support/temp_dir.hpp"

namespace tobaro::testing {
namespace {

using nlohmann::json;

constexpr std::size_t kBodyLimit = 20 * 1024 * 1024;

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("web/index.html", "<!doctype html><title>Tobaro</title>");
    dir_.write("web/assets/main-3F2A.js", "export const x = 1;");
    dir_.write("web/assets/logo.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    dir_.write("secret.txt", "TOP-SECRET");
    // The link target is relative to web/, so it resolves to the secret.txt one level above the
    // web root; it lets WebRootRefusesEveryWayOut check that a symlink inside the root cannot
    // reach a file outside it.
    std::filesystem::create_symlink("../secret.txt", dir_ / "web/leak.txt");
    // Port 0 leaves the choice of port to the operating system, and port() is then used wherever
    // the real port is needed. --allow-origin adds the origin that the preflight test expects to
    // be echoed, and --diagnostic-routes exposes the /api/diagnostics routes used by the echo,
    // failure, slow and protected cases.
    server_.emplace(std::vector<std::string>{
        "serve", "--listen", "127.0.0.1:0", "--database", (dir_ / "db.sqlite").string(),
        "--storage", (dir_ / "storage").string(), "--web-root", (dir_ / "web").string(),
        "--allow-origin", "https://caisse.example", "--diagnostic-routes"});
    // The client can only be built after the server has started, because it needs the port the
    // server reports.
    client_.emplace(server_->port());
  }

  // StopsCleanlyOnSigint has already stopped the server by the time TearDown runs, so the
  // running() check keeps it from being stopped twice. stop() returning 0 is the clean exit, and
  // the captured output is printed if it is not.
  void TearDown() override {
    // SIGTERM is how the service is stopped: it must end cleanly.
    if (server_->running()) {
      EXPECT_EQ(server_->stop(SIGTERM), 0) << server_->output();
    }
  }

  // This is the server's own address written as a browser origin; the preflight test expects it to
  // be accepted both in this form and under the localhost name.
  std::string own_origin() const { return "http://127.0.0.1:" + std::to_string(server_->port()); }

  // Every error answer has the same shape: a JSON object whose "error" and "message" hold the same
  // non-empty text. Because this helper returns void, the ASSERT in it only leaves the helper, so
  // the caller's remaining checks still run.
  static void expect_error_body(const HttpResponse& response, int status) {
    EXPECT_EQ(response.status, status) << response.body;
    EXPECT_EQ(response.header("Content-Type"), "application/json");
    const json body = json::parse(response.body);
    ASSERT_TRUE(body.contains("error")) << response.body;
    EXPECT_EQ(body["error"], body["message"]);
    EXPECT_FALSE(body["error"].get<std::string>().empty());
  }

  // Members are destroyed in reverse order, so the client and then the server go before the
  // temporary directory that holds the database and the web root.
  TempDir dir_;
  // The std::optional wrappers delay building the process and the client until SetUp has written
  // the files they depend on.
  std::optional<ServerProcess> server_;
  std::optional<HttpClient> client_;
};

// All three GETs must reuse the one keep-alive connection, which is why connections_opened() stays
// at 1.
TEST_F(ServerTest, HealthAnswersStatusAndVersionOnOneKeptAliveConnection) {
  for (int i = 0; i < 3; ++i) {
    const auto response = client_->get("/api/health", {{"Accept", "application/json"}});
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"({"status":"ok","version":"4.4.0"})");
    EXPECT_EQ(response.header("Content-Type"), "application/json");
    EXPECT_EQ(response.header("Cache-Control"), "no-store");
  }
  EXPECT_EQ(client_->connections_opened(), 1);

  const auto head = client_->request("HEAD", "/api/health");
  EXPECT_EQ(head.status, 200);
  // 33 is the byte length of the JSON body above, so the HEAD answer announces the GET body's size
  // without sending it.
  EXPECT_EQ(head.header("Content-Length"), "33");
  EXPECT_TRUE(head.body.empty());
}

TEST_F(ServerTest, PreflightIsAnsweredOnEveryPathForAllowedOrigins) {
  const std::string own = own_origin();
  const std::string own_by_name = "http://localhost:" + std::to_string(server_->port());
  // Every element of the braced list is a const char*, which is what lets it deduce a single
  // initializer_list type. The same reason explains the c_str() calls below.
  for (const std::string path : {"/api/health", "/api/ventes", "/api/anneeVente/3/toggle-status",
                                 "/api/inconnu/tres/profond", "/", "/assets/x.js"}) {
    for (const std::string origin : {"tobaro://localhost", own.c_str(), own_by_name.c_str(),
                                     "http://localhost:4200", "https://caisse.example"}) {
      const auto response = client_->request(
          "OPTIONS", path,
          {{"Origin", origin},
           {"Access-Control-Request-Method", "POST"},
           {"Access-Control-Request-Headers", "authorization,content-type,x-boutique-id"},
           {"Access-Control-Request-Private-Network", "true"}});
      // Paths that are unknown, deep or static still get 204 here, because the preflight is
      // answered before any routing happens.
      EXPECT_EQ(response.status, 204) << path;
      EXPECT_EQ(response.header("Access-Control-Allow-Origin"), origin) << path;
      EXPECT_EQ(response.header("Access-Control-Allow-Methods"),
                "GET, POST, PUT, PATCH, DELETE, OPTIONS");
      EXPECT_EQ(response.header("Access-Control-Allow-Headers"),
                "Authorization, Content-Type, Accept, X-Boutique-Id, X-Platform");
      EXPECT_FALSE(response.header("Access-Control-Max-Age").empty());
      EXPECT_EQ(response.header("Access-Control-Allow-Private-Network"), "true");
      EXPECT_EQ(response.header("Vary"), "Origin");
      EXPECT_FALSE(response.has_header("Content-Length"));
    }
  }
  // An origin that is not allowed still gets a 204, but without any Allow-Origin or
  // Private-Network header, so a browser would refuse the real request.
  const auto foreign = client_->request(
      "OPTIONS", "/api/health",
      {{"Origin", "https://evil.example"}, {"Access-Control-Request-Method", "GET"}});
  EXPECT_EQ(foreign.status, 204);
  EXPECT_FALSE(foreign.has_header("Access-Control-Allow-Origin"));
  EXPECT_FALSE(foreign.has_header("Access-Control-Allow-Private-Network"));
}

TEST_F(ServerTest, ErrorAnswersCarryTheAllowedOriginAndTheErrorShape) {
  const HeaderList origin{{"Origin", "tobaro://localhost"}, {"Content-Type", "application/json"}};
  struct Case {
    std::string method;
    std::string target;
    std::string body;
    int status;
  };
  // Each status the server can produce is covered here: a truncated JSON body, a protected route
  // called without credentials, an unknown static file, and so on. Every one of them must still
  // carry CORS and no-store.
  const Case cases[] = {
      {"GET", "/api/inconnu", "", 404},
      {"DELETE", "/api/health", "", 405},
      {"POST", "/api/diagnostics/echo", "{\"nom\":", 400},
      {"GET", "/api/diagnostics/protected", "", 401},
      {"GET", "/api/diagnostics/items/abc", "", 404},
      {"GET", "/api/diagnostics/failure", "", 500},
      {"GET", "/introuvable.js", "", 404},
  };
  for (const auto& c : cases) {
    const auto response = client_->request(c.method, c.target, origin, c.body);
    SCOPED_TRACE(c.method + " " + c.target);
    expect_error_body(response, c.status);
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "tobaro://localhost");
    EXPECT_EQ(response.header("Cache-Control"), "no-store");
  }
}

TEST_F(ServerTest, UnknownPathIs404AndOtherMethodIs405InFrench) {
  const auto missing = client_->get("/api/produitz");
  expect_error_body(missing, 404);
  EXPECT_EQ(json::parse(missing.body)["error"], "Ressource non trouvée. Veuillez vérifier l'URL.");

  const auto wrong_method = client_->request("PUT", "/api/health", {}, "{}");
  expect_error_body(wrong_method, 405);
  EXPECT_EQ(json::parse(wrong_method.body)["error"], "Méthode non autorisée pour cette ressource.");
  // The Allow header lists only the methods /api/health accepts.
  EXPECT_EQ(wrong_method.header("Allow"), "GET, HEAD, OPTIONS");
}

TEST_F(ServerTest, MalformedJsonIsA400NeverA500) {
  const std::string invalid_utf8 = std::string("{\"nom\":\"") + char(0xC3) + "\"}";
  // The cases include invalid UTF-8, as well as 100000 '[' and 5000 '{' that nest very deeply;
  // each of them must come back as a 400 rather than a crash or a 500.
  for (const std::string& body :
       {std::string("{bad"), std::string("[1,2"), std::string("{\"a\":1,}"),
        std::string("\"ouvert"), std::string("{} {}"), invalid_utf8, std::string(100000, '['),
        std::string(5000, '{')}) {
    const auto response = client_->request("POST", "/api/diagnostics/echo",
                                           {{"Content-Type", "application/json"}}, body);
    // Some bodies are tens of kilobytes long, so only their first 20 bytes go into the trace.
    SCOPED_TRACE(body.substr(0, 20));
    expect_error_body(response, 400);
  }
  // Query parameters are echoed as strings, so boutique_id=2 comes back as "2".
  const auto valid = client_->request("POST", "/api/diagnostics/echo?boutique_id=2",
                                      {{"Content-Type", "application/json"}},
                                      R"({"nom":"Café","montant_total":150000})");
  EXPECT_EQ(valid.status, 200);
  EXPECT_EQ(
      json::parse(valid.body),
      json::parse(R"({"body":{"nom":"Café","montant_total":150000},"query":{"boutique_id":"2"}})"));
}

TEST_F(ServerTest, InvalidUtf8InAnAnswerIsReplacedNotFatal) {
  // %C3 decodes to a lone UTF-8 lead byte and %FF to a byte that is never valid; each must come
  // out as U+FFFD (EF BF BD) in the JSON.
  const auto response = client_->get("/api/diagnostics/echo?nom=Caf%C3&x=%FF");
  ASSERT_EQ(response.status, 200);
  const json body = json::parse(response.body);
  EXPECT_EQ(body["query"]["nom"], "Caf\xEF\xBF\xBD");
  EXPECT_EQ(body["query"]["x"], "\xEF\xBF\xBD");
}

TEST_F(ServerTest, HandlerFailureIsABare500AndIsLogged) {
  const auto response = client_->get("/api/diagnostics/failure");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body,
            R"({"error":"Erreur interne du serveur.","message":"Erreur interne du serveur."})");
  // The failure's details, such as secret.sqlite, appear in the server log only; the answer above
  // holds nothing but the generic message.
  EXPECT_NE(server_->output().find("secret.sqlite"), std::string::npos);
  // The service keeps serving, on the same connection.
  EXPECT_EQ(client_->get("/api/health").status, 200);
  EXPECT_EQ(client_->connections_opened(), 1);
}

TEST_F(ServerTest, BodyOverTheLimitIs413AndTheLimitItselfIsAccepted) {
  const HeaderList headers{{"Content-Type", "application/json"}, {"Origin", "tobaro://localhost"}};
  // One quote, then kBodyLimit-2 letters, then one quote makes exactly kBodyLimit bytes, the
  // largest body that is accepted.
  const std::string at_limit = "\"" + std::string(kBodyLimit - 2, 'a') + "\"";
  const auto accepted = client_->request("POST", "/api/diagnostics/echo", headers, at_limit);
  EXPECT_EQ(accepted.status, 200);
  // The echo wraps the body unchanged, so the answer's length is the body's length plus the 20
  // bytes of the empty wrapper.
  EXPECT_EQ(accepted.body.size(), kBodyLimit + std::string(R"({"body":,"query":{}})").size());

  // This body is kBodyLimit+1 bytes, one more than the limit.
  const std::string over = "\"" + std::string(kBodyLimit - 1, 'a') + "\"";
  const auto refused = client_->request("POST", "/api/diagnostics/echo", headers, over);
  expect_error_body(refused, 413);
  EXPECT_EQ(json::parse(refused.body)["message"],
            "Le corps de la requête dépasse la taille maximale autorisée (20 Mio).");
  EXPECT_EQ(refused.header("Access-Control-Allow-Origin"), "tobaro://localhost");

  // Announced too big and never sent: refused from the header alone.
  const auto announced = client_->raw(
      "POST /api/diagnostics/echo HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
      "Content-Length: 1073741824\r\n\r\n");
  // The announced length is 1073741824 bytes (1 GiB); the 413 comes from the header alone, so the
  // body is never read.
  expect_error_body(announced, 413);

  EXPECT_EQ(client_->get("/api/health").status, 200);
}

TEST_F(ServerTest, WebRootServesTheInterfaceWithContentTypes) {
  struct Case {
    std::string target;
    std::string content_type;
    std::string body;
  };
  const Case cases[] = {
      {"/", "text/html; charset=utf-8", "<!doctype html><title>Tobaro</title>"},
      {"/index.html", "text/html; charset=utf-8", "<!doctype html><title>Tobaro</title>"},
      {"/assets/main-3F2A.js", "text/javascript; charset=utf-8", "export const x = 1;"},
      {"/assets/logo.svg", "image/svg+xml", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
  };
  for (const auto& c : cases) {
    const auto response = client_->get(c.target);
    EXPECT_EQ(response.status, 200) << c.target;
    EXPECT_EQ(response.header("Content-Type"), c.content_type) << c.target;
    EXPECT_EQ(response.body, c.body) << c.target;
    EXPECT_EQ(response.header("Cache-Control"), "no-store");
  }
  const auto head = client_->request("HEAD", "/assets/main-3F2A.js");
  EXPECT_EQ(head.status, 200);
  // 19 is the byte length of "export const x = 1;".
  EXPECT_EQ(head.header("Content-Length"), "19");
  EXPECT_TRUE(head.body.empty());

  expect_error_body(client_->get("/absent.js"), 404);
  expect_error_body(client_->request("POST", "/index.html", {}, "x"), 405);
  // API paths never fall through to files.
  expect_error_body(client_->get("/api/index.html"), 404);
}

TEST_F(ServerTest, WebRootRefusesEveryWayOut) {
  for (const std::string target :
       {"/../secret.txt", "/assets/../../secret.txt", "/%2e%2e/secret.txt",
        "/assets/..%2f..%2fsecret.txt", "/assets/%2E%2E%2F%2E%2E%2Fsecret.txt", "/..%5csecret.txt",
        "//../secret.txt", "/leak.txt", "/assets/main-3F2A.js%00.html"}) {
    // raw() sends the target exactly as written, so no client-side normalization hides the encoded
    // dots, the %5c backslash, the double slash or the %00 byte.
    const auto response = client_->raw("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(response.status, 404) << target;
    EXPECT_EQ(response.body.find("TOP-SECRET"), std::string::npos) << target;
  }
}

TEST_F(ServerTest, GarbageOnTheWireIsA400AndTheServiceGoesOn) {
  // After a request line that cannot be parsed, the server answers 400 and keeps serving the
  // requests that follow.
  const auto response = client_->raw("NOT A REQUEST\r\n\r\n");
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(client_->get("/api/health").status, 200);
}

TEST_F(ServerTest, SlowHandlersDoNotHoldUpOtherConnections) {
  std::vector<std::thread> slow;
  for (int i = 0; i < 2; ++i) {
    // Each thread captures the port by value and opens its own client, so the two slow requests
    // run on their own connections.
    slow.emplace_back([port = server_->port()] {
      HttpClient own(port);
      EXPECT_EQ(own.get("/api/diagnostics/slow?ms=600").status, 200);
    });
  }
  // The pause gives the two 600 ms requests time to reach their handlers; if the server served
  // them one after another, the health check could not finish within 300 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(client_->get("/api/health").status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
  for (auto& t : slow) t.join();
}

TEST_F(ServerTest, StopsCleanlyOnSigint) {
  EXPECT_EQ(client_->get("/api/health").status, 200);
  // Stopping here leaves running() false, so TearDown does not send a second signal.
  EXPECT_EQ(server_->stop(SIGINT), 0) << server_->output();
  EXPECT_NE(server_->output().find("Service arrêté."), std::string::npos);
}

}  // namespace
}  // namespace tobaro::testing
