// First start, login, status check, logout and session expiry, against the real service.
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>

#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace tobaro::testing {
namespace {

// Drives a running service over HTTP, through its command line and with direct SQL, to check the
// whole sign-in lifecycle. It covers the one-time owner setup, login answers and permissions,
// bearer-token checks, logout, idle and absolute expiry, deactivated accounts, blocked shops and
// the login throttle. Every test or fixture builds its own TestService, so no state crosses tests.
// SessionTest seeds an owner and a seller before each test, and ThrottleTest adds an attempt
// helper on top. Concurrency tests open one HttpClient per thread, so their requests race on
// separate connections.
const std::string kBadCredentials = "Information Invalide : Veuillez réessayer !";
// The single refusal for a missing, malformed, unknown, revoked or expired token: the tests below
// expect this same text whatever the cause.
const std::string kSessionEnded = "Session expirée ou non autorisée. Veuillez vous reconnecter.";

// Requires the exact status and the same text under both the error and the message keys; a missing
// key reads as an empty string and fails the comparison, and the raw body is printed on failure.
void expect_refusal(const ApiResponse& response, int status, const std::string& text) {
  EXPECT_EQ(response.status, status) << response.raw;
  EXPECT_EQ(response.body.value("error", ""), text) << response.raw;
  EXPECT_EQ(response.body.value("message", ""), text) << response.raw;
}

// While no owner exists, the status route lists the built-in natures. The owner can be created
// only once, and its e-mail is trimmed and lower-cased both when stored and when signing in.
TEST(FirstStart, OffersTheNaturesThenCreatesTheOwnerOnceAndLetsItSignIn) {
  TestService service;
  const auto before = service.get("/api/setup/status");
  ASSERT_EQ(before.status, 200);
  EXPECT_TRUE(before.body["needs_owner"].get<bool>());
  // Collected into a set so the check ignores order; only the first entry's position is pinned, by
  // the next check.
  std::set<std::string> slugs;
  for (const auto& nature : before.body["natures"]) slugs.insert(nature["slug"]);
  EXPECT_EQ(slugs,
            (std::set<std::string>{"default", "vetement", "carburant", "alimentation",
                                   "quincaillerie", "telephonie", "librairie", "accessoire"}));
  EXPECT_EQ(before.body["natures"][0],
            json({{"id", 1}, {"name", "Commerce Général"}, {"slug", "default"}}));

  // The address has capitals and a trailing space: the login below uses other capitals and leading
  // spaces, and the profile read at the end expects the trimmed, lower-cased form.
  const Owner owner = service.create_first_owner("Proprietaire@Exemple.com ");
  const auto after = service.get("/api/setup/status");
  EXPECT_FALSE(after.body["needs_owner"].get<bool>());
  // Once an owner exists, the natures list comes back as an empty array rather than being left
  // out.
  EXPECT_EQ(after.body["natures"], json::array());

  // A second creation with different but valid data is refused with 409, not treated as a fresh
  // setup.
  const auto again = service.post("/api/setup/owner", {{"name", "Intrus"},
                                                       {"email", "intrus@exemple.com"},
                                                       {"password", "motdepasse-2"},
                                                       {"nom", "Ailleurs"},
                                                       {"nature_id", 1}});
  expect_refusal(again, 409, "Le compte propriétaire existe déjà.");

  const auto login = service.post(
      "/api/login", {{"email", "  PROPRIETAIRE@exemple.com"}, {"password", owner.password}});
  ASSERT_EQ(login.status, 200) << login.raw;
  EXPECT_EQ(login.body["user"]["role"], "admin");
  EXPECT_EQ(login.body["user"]["id"], owner.user_id);
  EXPECT_EQ(login.body["token_type"], "Bearer");
  // The owner's login carries no shop, whereas a staff login carries its own (see the seller test
  // below).
  EXPECT_TRUE(login.body["boutique_id"].is_null());
  EXPECT_FALSE(login.body.contains("message"));  // the screen shows its own welcome
  EXPECT_EQ(login.body["permissions"], json({{"can_reappro", true},
                                             {"can_change_prices", true},
                                             {"can_view_ca", true},
                                             {"can_view_margins", true}}));
  EXPECT_FALSE(login.body["user"].contains("password_hash"));

  // No shop is selected: the owner reaches the shop list without choosing a shop first.
  const Caller caller{login.body["access_token"], std::nullopt};
  const auto shops = service.get("/api/boutiques", caller);
  ASSERT_EQ(shops.status, 200);
  ASSERT_EQ(shops.body.size(), 1u);
  EXPECT_EQ(shops.body[0]["nom"], "Boutique Centre");
  EXPECT_EQ(shops.body[0]["nature"]["slug"], "default");
  EXPECT_EQ(shops.body[0]["nature"]["config"]["unit_label"], "Unités");
  const auto shop = service.get("/api/boutiques/" + std::to_string(owner.boutique_id), caller);
  EXPECT_EQ(shop.body["nature"]["name"], "Commerce Général");
  const auto self = service.get("/api/user/" + std::to_string(owner.user_id), caller);
  EXPECT_EQ(self.body["email"], "proprietaire@exemple.com");
}

// Each case breaks exactly one field of an otherwise valid body and expects a 422 whose errors
// name that field and no other.
TEST(FirstStart, RefusesBadOwnerFieldsFieldByField) {
  TestService service;
  const json valid{{"name", "Awa"},
                   {"email", "awa@exemple.com"},
                   {"password", "motdepasse-1"},
                   {"nom", "Centre"},
                   {"nature_id", 1}};
  struct Case {
    std::string field;
    json value;  // null: the field is left out
  };
  const Case cases[] = {
      {"name", nullptr},         {"name", "   "},       {"name", 42},
      {"email", "pas-un-email"}, {"email", nullptr},    {"password", "court"},
      {"password", nullptr},     {"nom", "C"},          {"nom", json::array()},
      {"nature_id", 999},        {"nature_id", "deux"}, {"nature_id", nullptr},
  };
  for (const auto& c : cases) {
    json body = valid;
    // A null value stands for leaving the key out, so missing-field cases erase the key instead of
    // sending null.
    if (c.value.is_null()) {
      body.erase(c.field);
    } else {
      body[c.field] = c.value;
    }
    const auto response = service.post("/api/setup/owner", body);
    SCOPED_TRACE(c.field + " = " + c.value.dump());
    EXPECT_EQ(response.status, 422) << response.raw;
    ASSERT_TRUE(response.body["errors"].contains(c.field)) << response.raw;
    EXPECT_EQ(response.body["errors"].size(), 1u) << response.raw;
  }
  // A JSON array is not an object body at all, so it gets 400 rather than a field-by-field 422.
  EXPECT_EQ(service.post("/api/setup/owner", json::array()).status, 400);
  EXPECT_TRUE(service.get("/api/setup/status").body["needs_owner"].get<bool>());
  // None of the refused attempts left an account row behind, and setup is still pending.
  EXPECT_EQ(service.sql_number("SELECT COUNT(*) FROM accounts"), 0);
}

// Three concurrent creations use distinct e-mails, so only the once-only rule can refuse them: one
// 201, two 409, and one user and one shop in the database.
TEST(FirstStart, TwoRacingCreationsMakeExactlyOneOwner) {
  TestService service;
  std::atomic<int> created{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) {
    threads.emplace_back([&, i] {
      // One client per thread, so the three requests travel on separate connections and can reach
      // the service at the same time.
      HttpClient own(service.port());
      const std::string body = json{
          {"name", "Awa"},
          {"email", "awa" + std::to_string(i) + "@exemple.com"},
          {"password", "motdepasse-1"},
          {"nom", "Centre"},
          {"nature_id", 1}}.dump();
      const auto response =
          own.request("POST", "/api/setup/owner", {{"Content-Type", "application/json"}}, body);
      if (response.status == 201) ++created;
      if (response.status == 409) ++refused;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(service.sql_number("SELECT COUNT(*) FROM users"), 1);
  EXPECT_EQ(service.sql_number("SELECT COUNT(*) FROM boutiques"), 1);
}

// The first local IPv4 address that is not loopback, if the machine has one.
std::optional<std::string> non_loopback_address() {
  ifaddrs* list = nullptr;
  // On failure nothing was allocated, so returning early skips freeifaddrs; every other path
  // reaches it.
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  // The !found test stops the walk at the first match.
  for (ifaddrs* item = list; item && !found; item = item->ifa_next) {
    if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET) continue;
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(item->ifa_addr);
    const std::uint32_t host = ntohl(v4->sin_addr.s_addr);
    // Any 127.x.x.x address is loopback, not only 127.0.0.1.
    if ((host >> 24) == 127) continue;
    found = std::to_string(host >> 24) + "." + std::to_string((host >> 16) & 255) + "." +
            std::to_string((host >> 8) & 255) + "." + std::to_string(host & 255);
  }
  freeifaddrs(list);
  return found;
}

// Owner creation is accepted only from the host itself. A loopback request carrying
// X-Forwarded-For is refused, and so is one whose peer is the machine's own non-loopback address.
TEST(FirstStart, OwnerCreationIsRefusedFromAnotherMachineOrThroughAProxy) {
  const std::string body = json{
      {"name", "Awa"},
      {"email", "awa@exemple.com"},
      {"password", "motdepasse-1"},
      {"nom", "Centre"},
      {"nature_id", 1}}.dump();
  const std::string text =
      "La création du compte propriétaire n'est possible que depuis l'ordinateur qui héberge "
      "le service.";
  {
    TestService service;
    // Sent over loopback, so only the forwarding header marks it as coming through a proxy.
    const auto proxied = service.request("POST", "/api/setup/owner", {}, json::parse(body),
                                         {{"X-Forwarded-For", "203.0.113.7"}});
    expect_refusal(proxied, 403, text);
  }
  const auto address = non_loopback_address();
  // Without a second address the remote case cannot be built, so the test is skipped rather than
  // failed.
  if (!address) GTEST_SKIP() << "no address other than loopback on this machine";
  // Listens on every interface with network access allowed, so the connection below is accepted
  // and only the origin rule can refuse the request.
  TestService service({"--listen", "0.0.0.0:0", "--allow-network"});
  // The peer is this machine's own network address: not loopback, as a remote till would be.
  std::string target_host = *address;
  HttpResponse response;
  {
    boost::asio::io_context ioc;
    boost::beast::tcp_stream stream(ioc);
    stream.connect(
        boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address(target_host), service.port()));
    namespace http = boost::beast::http;
    // HTTP/1.1 (version 11); prepare_payload sets Content-Length from the body.
    http::request<http::string_body> request{http::verb::post, "/api/setup/owner", 11};
    request.set(http::field::host, target_host);
    request.set(http::field::content_type, "application/json");
    request.body() = body;
    request.prepare_payload();
    http::write(stream, request);
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> answer;
    http::read(stream, buffer, answer);
    response.status = static_cast<int>(answer.result_int());
    response.body = answer.body();
  }
  EXPECT_EQ(response.status, 403) << response.body;
  // The refusal did not create the owner as a side effect.
  EXPECT_TRUE(service.get("/api/setup/status").body["needs_owner"].get<bool>());
}

// Each test gets a fresh service with the first owner and one seller of the owner's shop, password
// secret-123, holding only can_reappro.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = service_.create_first_owner();
    vendeur_id_ = service_.create_user("vendeur@exemple.com", "vendeur", owner_.boutique_id,
                                       "secret-123", {"can_reappro"});
  }

  TestService service_;
  Owner owner_;
  std::int64_t vendeur_id_ = 0;
};

// A permission nobody set takes the role's default: an accountant sees the turnover unless it
// was refused, and every answer that carries permissions says the same.
TEST_F(SessionTest, AnAccountantSeesTheTurnoverUnlessItWasRefused) {
  // ca and margins are the expected can_view_ca and can_view_margins; can_reappro and
  // can_change_prices are expected false in every case.
  struct Case {
    std::string role;
    std::vector<std::string> flags;
    bool ca, margins;
  };
  // Grants and denials override the role default only where given. Granting can_view_ca to an
  // accountant changes nothing, denying it turns it off, and gestionnaire and admin1 start with
  // neither permission.
  const std::vector<Case> cases{
      {"comptable", {}, true, false},
      {"comptable", {"--permission", "can_view_margins"}, true, true},
      {"comptable", {"--deny-permission", "can_view_ca"}, false, false},
      {"comptable", {"--permission", "can_view_ca"}, true, false},
      {"gestionnaire", {}, false, false},
      {"admin1", {}, false, false},
  };
  const Caller owner{service_.login(owner_.email, owner_.password), owner_.boutique_id};
  int n = 0;
  for (const Case& c : cases) {
    // A fresh address per case, since every account stays in the same service.
    const std::string email = "agent" + std::to_string(++n) + "@exemple.com";
    SCOPED_TRACE(email + " " + c.role);
    std::vector<std::string> args{
        "create-user", "--name",        "Agent",
        "--email",     email,           "--role",
        c.role,        "--boutique-id", std::to_string(owner_.boutique_id)};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    // The command reads the password from standard input, ended by a newline.
    const auto created = service_.command(args, "secret-123\n");
    ASSERT_EQ(created.exit_code, 0) << created.output;
    const json expected{{"can_reappro", false},
                        {"can_change_prices", false},
                        {"can_view_ca", c.ca},
                        {"can_view_margins", c.margins}};
    const auto login = service_.post("/api/login", {{"email", email}, {"password", "secret-123"}});
    ASSERT_EQ(login.status, 200) << login.raw;
    EXPECT_EQ(login.body["permissions"], expected);
    EXPECT_EQ(login.body["user"]["permissions"], expected);
    const Caller self{login.body["access_token"], owner_.boutique_id};
    EXPECT_EQ(service_.get("/api/user/check-status", self).body["permissions"], expected);
    // The command's output minus its last character is the new user's id, used to read that user
    // both as the owner and as itself.
    const std::string target = "/api/user/" + created.out.substr(0, created.out.size() - 1);
    EXPECT_EQ(service_.get(target, owner).body["permissions"], expected);
    EXPECT_EQ(service_.get(target, self).body["permissions"], expected);
  }
  // Granting and denying the same permission is refused by the command with exit code 1 and a
  // message naming the permission.
  const auto both =
      service_.command({"create-user", "--name", "Agent", "--email", "double@exemple.com", "--role",
                        "comptable", "--boutique-id", std::to_string(owner_.boutique_id),
                        "--permission", "can_view_ca", "--deny-permission", "can_view_ca"},
                       "secret-123\n");
  EXPECT_EQ(both.exit_code, 1);
  EXPECT_NE(both.output.find("La permission « can_view_ca » ne peut pas être à la fois accordée "
                             "et refusée."),
            std::string::npos)
      << both.output;
}

// The seller's login and both status routes report the same permissions, and the user status
// answers exactly three keys.
TEST_F(SessionTest, StaffLoginCarriesItsShopAndPermissionsAndTheStatusCheckAgrees) {
  const auto login =
      service_.post("/api/login", {{"email", "vendeur@exemple.com"}, {"password", "secret-123"}});
  ASSERT_EQ(login.status, 200) << login.raw;
  EXPECT_EQ(login.body["boutique_id"], owner_.boutique_id);
  EXPECT_EQ(login.body["user"]["role"], "vendeur");
  const json permissions{{"can_reappro", true},
                         {"can_change_prices", false},
                         {"can_view_ca", false},
                         {"can_view_margins", false}};
  EXPECT_EQ(login.body["permissions"], permissions);
  const Caller caller{login.body["access_token"], owner_.boutique_id};
  const auto status = service_.get("/api/user/check-status", caller);
  ASSERT_EQ(status.status, 200);
  EXPECT_EQ(status.body,
            json({{"is_active", true}, {"boutique_active", true}, {"permissions", permissions}}));
  EXPECT_EQ(service_.get("/api/boutique/check-status", caller).body,
            json({{"boutique_active", true}}));
}

// A wrong password, an unknown e-mail and a password with a leading space all get the same 401, so
// the answer does not tell which part failed. Unlike the e-mail, the password is not trimmed.
TEST_F(SessionTest, WrongCredentialsAreOne401WhateverIsWrong) {
  for (const auto& [email, password] :
       std::vector<std::pair<std::string, std::string>>{{"vendeur@exemple.com", "mauvais"},
                                                        {"inconnu@exemple.com", "secret-123"},
                                                        {"vendeur@exemple.com", " secret-123"}}) {
    expect_refusal(service_.post("/api/login", {{"email", email}, {"password", password}}), 401,
                   kBadCredentials);
  }
  // A missing or wrongly typed field is a validation failure (422), not a credentials failure.
  const auto missing = service_.post("/api/login", {{"email", "vendeur@exemple.com"}});
  EXPECT_EQ(missing.status, 422);
  EXPECT_TRUE(missing.body["errors"].contains("password"));
  EXPECT_EQ(service_.post("/api/login", {{"email", 5}, {"password", true}}).status, 422);
}

TEST_F(SessionTest, TokensAreStoredOnlyAsDigestsAndEveryBadTokenIs401) {
  const std::string token = service_.login("vendeur@exemple.com", "secret-123");
  EXPECT_EQ(token.size(), 64u);
  // No row holds the token as sent, yet one row exists for this sign-in, so the table keeps only a
  // digest of the token.
  EXPECT_EQ(
      service_.sql_number("SELECT COUNT(*) FROM access_tokens WHERE token_hash = '" + token + "'"),
      0);
  EXPECT_EQ(service_.sql_number("SELECT COUNT(*) FROM access_tokens"), 1);
  // The headers are: empty, a scheme with no token, the token one character short, a wrong scheme,
  // a well-formed but unknown token, and one character too many. Each must get the same 401.
  for (const std::string& header :
       {std::string(), std::string("Bearer"), "Bearer " + token.substr(1), "Basic " + token,
        "Bearer " + std::string(64, 'a'), "Bearer " + token + "0"}) {
    HeaderList headers;
    // The empty case sends no Authorization header at all.
    if (!header.empty()) headers.emplace_back("Authorization", header);
    const auto response = service_.request("GET", "/api/natures", {}, std::nullopt, headers);
    SCOPED_TRACE(header);
    expect_refusal(response, 401, kSessionEnded);
  }
  // The genuine token still works, so the refusals above come from the header, not from the route.
  EXPECT_EQ(service_.get("/api/natures", {token, std::nullopt}).status, 200);
}

// Two sessions of one user are independent: logging one out leaves the other. Idle time and total
// age then each end a session on their own.
TEST_F(SessionTest, LogoutEndsThatSessionOnlyAndIdleSessionsExpire) {
  const std::string first = service_.login("vendeur@exemple.com", "secret-123");
  const std::string second = service_.login("vendeur@exemple.com", "secret-123");
  EXPECT_NE(first, second);
  const auto out = service_.request("POST", "/api/logout", {first, std::nullopt});
  EXPECT_EQ(out.status, 200);
  EXPECT_FALSE(out.body.contains("message"));
  expect_refusal(service_.get("/api/user/check-status", {first, std::nullopt}), 401, kSessionEnded);
  // Logging out with a revoked token is itself refused.
  EXPECT_EQ(service_.request("POST", "/api/logout", {first, std::nullopt}).status, 401);
  EXPECT_EQ(service_.get("/api/user/check-status", {second, std::nullopt}).status, 200);

  // Thirty days without use (the default) and the session is over.
  service_.sql("UPDATE access_tokens SET last_used_at = last_used_at - 30 * 24 * 3600 - 5");
  // last_used_at was moved back by 30 × 24 × 3600 + 5 = 2,592,005 seconds, five seconds past the
  // idle limit, on every token, so the second session is now refused.
  expect_refusal(service_.get("/api/user/check-status", {second, std::nullopt}), 401,
                 kSessionEnded);

  // A session in daily use still ends 180 days after its login.
  const std::string third = service_.login("vendeur@exemple.com", "secret-123");
  // 181 days back, one day past the 180-day limit: 181 × 24 × 3600 = 15,638,400 seconds.
  const std::time_t past = std::time(nullptr) - 181 * 24 * 3600;
  char login_instant[32];
  // gmtime gives UTC to match the Z suffix; the milliseconds are written as .000.
  std::strftime(login_instant, sizeof login_instant, "%Y-%m-%dT%H:%M:%S.000Z", std::gmtime(&past));
  // Only unrevoked rows are rewritten, so the third session's row is aged while its last use stays
  // recent.
  service_.sql("UPDATE access_tokens SET created_at = '" + std::string(login_instant) +
               "' WHERE revoked_at IS NULL");
  expect_refusal(service_.get("/api/user/check-status", {third, std::nullopt}), 401, kSessionEnded);
}

// A deactivated user's token still reaches the status check, which answers 200 with is_active
// false. Every other route, and a fresh login with the right password, gets 403 with the
// deactivation text, while logout still succeeds.
TEST_F(SessionTest, ADeactivatedAccountIsToldSoAndRefusedEverywhereElse) {
  const std::string token = service_.login("vendeur@exemple.com", "secret-123");
  service_.sql("UPDATE users SET is_active = 0 WHERE id = " + std::to_string(vendeur_id_));
  const Caller caller{token, owner_.boutique_id};
  const auto status = service_.get("/api/user/check-status", caller);
  EXPECT_EQ(status.status, 200);
  EXPECT_FALSE(status.body["is_active"].get<bool>());
  const std::string text = "Votre compte a été désactivé. Veuillez contacter l'administrateur.";
  for (const char* target : {"/api/natures", "/api/boutiques", "/api/anneeVente"}) {
    expect_refusal(service_.get(target, caller), 403, text);
  }
  expect_refusal(
      service_.post("/api/login", {{"email", "vendeur@exemple.com"}, {"password", "secret-123"}}),
      403, text);
  EXPECT_EQ(service_.request("POST", "/api/logout", caller).status, 200);
}

// Blocking the owner's first shop refuses its seller everywhere, and refuses the owner only inside
// that shop.
TEST_F(SessionTest, ABlockedShopStopsItsStaffAndItsScopeButNotTheOwnersAccount) {
  const std::int64_t other = service_.create_shop(owner_.email, "Annexe");
  const std::string staff = service_.login("vendeur@exemple.com", "secret-123");
  const std::string boss = service_.login(owner_.email, owner_.password);
  service_.sql("UPDATE boutiques SET is_active = 0 WHERE id = " +
               std::to_string(owner_.boutique_id));
  const std::string text = "Votre boutique a été bloquée. Veuillez contacter l'administrateur.";

  const auto status = service_.get("/api/user/check-status", {staff, owner_.boutique_id});
  EXPECT_EQ(status.status, 200);
  EXPECT_TRUE(status.body["is_active"].get<bool>());
  EXPECT_FALSE(status.body["boutique_active"].get<bool>());
  // With no shop header the seller is still refused, so the block follows the seller's own shop
  // rather than the header.
  expect_refusal(service_.get("/api/natures", {staff, std::nullopt}), 403, text);
  expect_refusal(
      service_.post("/api/login", {{"email", "vendeur@exemple.com"}, {"password", "secret-123"}}),
      403, text);

  // The owner's account stays usable, but anything scoped to the blocked shop is refused with the
  // block text.
  expect_refusal(service_.get("/api/anneeVente", {boss, owner_.boutique_id}), 403, text);
  EXPECT_FALSE(service_.get("/api/user/check-status", {boss, owner_.boutique_id})
                   .body["boutique_active"]
                   .get<bool>());
  EXPECT_TRUE(
      service_.get("/api/user/check-status", {boss, other}).body["boutique_active"].get<bool>());
  // The same owner token works in the other shop, so the refusal is per shop.
  EXPECT_EQ(service_.get("/api/anneeVente", {boss, other}).status, 200);
  EXPECT_EQ(service_.get("/api/boutiques", {boss, owner_.boutique_id}).status, 200);
}

// Six concurrent logins, two for each of three sellers, must all succeed with six distinct tokens.
TEST_F(SessionTest, ConcurrentLoginsAllSucceedWithDistinctTokens) {
  for (int i = 0; i < 3; ++i) {
    service_.create_user("caisse" + std::to_string(i) + "@exemple.com", "vendeur",
                         owner_.boutique_id);
  }
  std::mutex mutex;
  std::set<std::string> tokens;
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&, i] {
      HttpClient own(service_.port());
      const std::string body = json{
          {"email", "caisse" + std::to_string(i % 3) + "@exemple.com"},
          {"password",
           "secret-123"}}.dump();
      const auto response =
          own.request("POST", "/api/login", {{"Content-Type", "application/json"}}, body);
      EXPECT_EQ(response.status, 200) << response.body;
      // The set is shared by all threads, so inserts are serialised by the mutex.
      std::lock_guard lock(mutex);
      // A failed login has no access_token and adds an empty string, which the final check counts.
      tokens.insert(json::parse(response.body).value("access_token", ""));
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens.count(""), 0u);
}

// Adds a login helper that goes through the service's default client; the inherited owner and
// seller are the accounts that get locked, or not.
class ThrottleTest : public SessionTest {
 protected:
  ApiResponse attempt(const std::string& email, const std::string& password) {
    return service_.post("/api/login", {{"email", email}, {"password", password}});
  }
};

// Five failures lock the e-mail whatever its letter case, so even the right password then gets
// 429.
TEST_F(ThrottleTest, FiveFailuresLockTheEmailEvenForTheRightPassword) {
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(attempt("vendeur@exemple.com", "mauvais").status, 401);
  }
  const auto locked = attempt("VENDEUR@exemple.com", "secret-123");
  EXPECT_EQ(locked.status, 429);
  EXPECT_EQ(locked.message(),
            "Trop de tentatives de connexion. Veuillez réessayer dans 15 minutes.");
  EXPECT_EQ(locked.body.value("error", ""), locked.message());
  // The wait in whole seconds, for a client that retries on its own; readable by the
  // interface's origin.
  HttpClient client(service_.port());
  // A direct client, so the raw response headers are readable; the Origin is sent so the
  // Access-Control-Expose-Headers check below applies to a cross-origin answer.
  const auto raw =
      client.request("POST", "/api/login",
                     {{"Content-Type", "application/json"}, {"Origin", "tobaro://localhost"}},
                     json{{"email", "vendeur@exemple.com"}, {"password", "secret-123"}}.dump());
  ASSERT_EQ(raw.status, 429);
  const std::string retry_after = raw.header("Retry-After");
  ASSERT_FALSE(retry_after.empty());
  EXPECT_EQ(retry_after.find_first_not_of("0123456789"), std::string::npos) << retry_after;
  // Retry-After must lie between 840 and 900 seconds: at most 15 × 60, allowing up to a minute to
  // have passed since the lock began.
  EXPECT_GE(std::stoll(retry_after), 15 * 60 - 60);
  EXPECT_LE(std::stoll(retry_after), 15 * 60);
  EXPECT_NE(raw.header("Access-Control-Expose-Headers").find("Retry-After"), std::string::npos);
  // Other accounts from the same address are not locked out by it.
  EXPECT_EQ(attempt(owner_.email, owner_.password).status, 200);
}

// After four failures, a success resets the count. Without the reset, the first failure of the
// second round would be the fifth, the next attempt would get 429, and the final right password
// would fail.
TEST_F(ThrottleTest, ASuccessClearsTheEmailCount) {
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(attempt("vendeur@exemple.com", "mauvais").status, 401);
    EXPECT_EQ(attempt("vendeur@exemple.com", "secret-123").status, 200);
  }
}

// Twelve simultaneous wrong guesses must give exactly five 401 and seven 429, so the service
// checks and raises the count as one step.
TEST_F(ThrottleTest, ConcurrentGuessesCannotSlipPastTheLimit) {
  std::atomic<int> refused{0};
  std::atomic<int> throttled{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 12; ++i) {
    threads.emplace_back([&] {
      HttpClient own(service_.port());
      const auto response =
          own.request("POST", "/api/login", {{"Content-Type", "application/json"}},
                      json{{"email", "vendeur@exemple.com"}, {"password", "devine"}}.dump());
      if (response.status == 401) ++refused;
      if (response.status == 429) ++throttled;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(refused, 5);
  EXPECT_EQ(throttled, 7);
}

// Four threads each try five different unknown e-mails: twenty failures from one address, with no
// e-mail repeated. Only the per-address limit can then explain the owner's 429.
TEST_F(ThrottleTest, TwentyFailuresFromOneAddressLockItForEveryEmail) {
  std::vector<std::thread> threads;
  for (int worker = 0; worker < 4; ++worker) {
    threads.emplace_back([&, worker] {
      HttpClient own(service_.port());
      for (int i = 0; i < 5; ++i) {
        const std::string email =
            "inconnu" + std::to_string(worker) + "-" + std::to_string(i) + "@exemple.com";
        own.request("POST", "/api/login", {{"Content-Type", "application/json"}},
                    json{{"email", email}, {"password", "devine"}}.dump());
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(attempt(owner_.email, owner_.password).status, 429);
}

// Two instances behind one address book: a guesser who alternates between them gets no more
// than from one.
TEST_F(ThrottleTest, TwoInstancesOnOneDatabaseShareTheBudget) {
  // The second instance shares the database but has its own storage directory and its own port.
  TempDir storage;
  ServerProcess second({"serve", "--database", service_.database_argument(), "--storage",
                        storage.path().string(), "--listen", "127.0.0.1:0"});
  HttpClient other(second.port());
  const auto attempt_on_second = [&](const std::string& password) {
    return other.request("POST", "/api/login", {{"Content-Type", "application/json"}},
                         json{{"email", "vendeur@exemple.com"}, {"password", password}}.dump());
  };
  // Failures alternate between the instances, three on the first and two on the second. Both
  // instances then throttle the right password, so the count lives in the shared database.
  for (int i = 0; i < 5; ++i) {
    const int status = i % 2 == 0 ? attempt("vendeur@exemple.com", "mauvais").status
                                  : attempt_on_second("mauvais").status;
    EXPECT_EQ(status, 401) << i;
  }
  EXPECT_EQ(attempt_on_second("secret-123").status, 429);
  EXPECT_EQ(attempt("vendeur@exemple.com", "secret-123").status, 429);
}

// The current password sent to change one's own is a guess too: wrong, it keeps its answer
// but spends the sign-in budget of the account; once spent, neither path checks a password.
TEST_F(ThrottleTest, AWrongCurrentPasswordOnTheProfileSpendsTheAccountsBudget) {
  const Caller seller{service_.login("vendeur@exemple.com", "secret-123"), owner_.boutique_id};
  const std::string path = "/api/profil/" + std::to_string(vendeur_id_);
  const auto change = [&](const std::string& current) {
    return service_.request("PUT", path, seller,
                            json{{"nom", "Awa"},
                                 {"email", "vendeur@exemple.com"},
                                 {"password", "nouveau-mdp-1"},
                                 {"current_password", current}});
  };
  // Two failed sign-ins plus the three wrong current passwords below make five failures, the
  // locking count.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(attempt("vendeur@exemple.com", "mauvais").status, 401);
  for (int i = 0; i < 3; ++i) {
    const auto refused = change("devine-" + std::to_string(i));
    EXPECT_EQ(refused.status, 422) << refused.raw;
    EXPECT_EQ(refused.body["errors"]["current_password"],
              json::array({"Le mot de passe actuel est incorrect."}))
        << refused.raw;
  }
  EXPECT_EQ(attempt("vendeur@exemple.com", "secret-123").status, 429);
  // Once the account is locked, even the right current password gets 429 and the edit is not
  // applied.
  const auto locked = change("secret-123");
  EXPECT_EQ(locked.status, 429) << locked.raw;
  EXPECT_EQ(locked.message(),
            "Trop de tentatives de connexion. Veuillez réessayer dans 15 minutes.");
  // Nothing changed meanwhile: the password is still the old one.
  EXPECT_EQ(service_.sql_number("SELECT COUNT(*) FROM users WHERE email = 'vendeur@exemple.com' "
                                "AND name = 'Awa'"),
            0);
}

// A right current password clears the account's count, as a sign-in does.
TEST_F(ThrottleTest, ARightCurrentPasswordOnTheProfileClearsTheCount) {
  const Caller seller{service_.login("vendeur@exemple.com", "secret-123"), owner_.boutique_id};
  // Four failures, one below the lock.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(attempt("vendeur@exemple.com", "mauvais").status, 401);
  const auto changed = service_.request("PUT", "/api/profil/" + std::to_string(vendeur_id_), seller,
                                        json{{"nom", "Awa"},
                                             {"email", "vendeur@exemple.com"},
                                             {"password", "nouveau-mdp-1"},
                                             {"current_password", "secret-123"}});
  ASSERT_EQ(changed.status, 200) << changed.raw;
  // Without the reset these would be failures six to nine, but they stay 401, and the new password
  // signs in.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(attempt("vendeur@exemple.com", "mauvais").status, 401);
  EXPECT_EQ(attempt("vendeur@exemple.com", "nouveau-mdp-1").status, 200);
}

}  // namespace
}  // namespace tobaro::testing
