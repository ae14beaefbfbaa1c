// Who may call what: each role against each route of the access table, and every way of
// reaching into another shop or another account.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>

#include "support/test_service.hpp"

namespace tobaro::testing {
namespace {

// The order here is the column order of each Case::expected array below. Index 0 is the owner, so
// the staff loop in SetUp starts at 1.
const std::array<std::string, 5> kRoles{"admin", "admin1", "gestionnaire", "comptable", "vendeur"};

// One owner with two shops; one member of staff per role in the first shop; another account.
class AccessTest : public ::testing::Test {
 protected:
  // Builds one owner with two shops, one staff member per remaining role in the first shop, and a
  // second account with its own shop. Each role's token is stored under its name.
  void SetUp() override {
    owner_ = service_.create_first_owner();
    second_shop_ = service_.create_shop(owner_.email, "Annexe Marché", "quincaillerie");
    tokens_["admin"] = service_.login(owner_.email, owner_.password);
    user_ids_["admin"] = owner_.user_id;
    for (std::size_t i = 1; i < kRoles.size(); ++i) {
      const std::string email = kRoles[i] + "@exemple.com";
      // Staff log in with "secret-123", which create_user is given no password for here. The login
      // below depends on that being its default.
      user_ids_[kRoles[i]] = service_.create_user(email, kRoles[i], owner_.boutique_id);
      tokens_[kRoles[i]] = service_.login(email, "secret-123");
    }
    other_owner_ = service_.create_owner("autre@exemple.com", "motdepasse-2");
    // Picks the shop whose account differs from the owner's first shop; only the second owner's
    // shop qualifies.
    other_shop_ = service_.sql_number(
        "SELECT id FROM boutiques WHERE account_id <> (SELECT account_id FROM boutiques WHERE "
        "id = " +
        std::to_string(owner_.boutique_id) + ")");
    other_token_ = service_.login("autre@exemple.com", "motdepasse-2");
  }

  // The shop, when given, is what the request names as its shop; nullopt sends none.
  Caller as(const std::string& role, std::optional<std::int64_t> shop) {
    return Caller{tokens_.at(role), shop};
  }

  // A record of the owner's for each role to act on, so that cases do not depend on order.
  std::map<std::string, std::int64_t> owner_natures() {
    // Creates one nature per role, each with a distinct name, so that each role's PUT and DELETE
    // acts on its own record and the cases do not depend on run order.
    std::map<std::string, std::int64_t> ids;
    for (const auto& role : kRoles) {
      const auto created = service_.post(
          "/api/natures", {{"name", "Pharmacie " + role}, {"config", {{"units", {"boîte"}}}}},
          as("admin", std::nullopt));
      ids[role] = created.body["nature"]["id"].get<std::int64_t>();
    }
    return ids;
  }

  std::map<std::string, std::int64_t> owner_years() {
    std::map<std::string, std::int64_t> ids;
    // Years start at 2040 and rise by one per role, keeping them apart from the 2060-plus years of
    // the POST case.
    int year = 2040;
    for (const auto& role : kRoles) {
      const auto created =
          service_.post("/api/anneeVente", {{"annee", year++}}, as("admin", owner_.boutique_id));
      ids[role] = created.body["annee_vente"]["id"].get<std::int64_t>();
    }
    return ids;
  }

  // Setup state shared by every test in this fixture: the service under test, the first account's
  // owner with its two shops, and the second account.
  TestService service_;
  Owner owner_;
  std::int64_t second_shop_ = 0;
  std::int64_t other_owner_ = 0;
  std::int64_t other_shop_ = 0;
  std::string other_token_;
  // Both maps are keyed by the role names in kRoles, so tokens_.at and user_ids_.at throw for any
  // other name.
  std::map<std::string, std::string> tokens_;
  std::map<std::string, std::int64_t> user_ids_;
};

TEST_F(AccessTest, EachRoleAgainstEachRoute) {
  const auto natures = owner_natures();
  const auto years = owner_years();
  const std::string shop = std::to_string(owner_.boutique_id);
  struct Case {
    std::string method;
    std::function<std::string(const std::string& role)> target;
    std::function<std::optional<json>(const std::string& role)> body;
    // One expected status per role, in kRoles order.
    std::array<int, 5> expected;  // admin, admin1, gestionnaire, comptable, vendeur
  };
  // Builds a target that is the same string for every role.
  auto fixed = [](std::string target) { return [target](const std::string&) { return target; }; };
  auto none = [](const std::string&) -> std::optional<json> { return std::nullopt; };
  // The returned lambda keeps a reference to the id map. This holds because natures and years are
  // locals of the test and outlive the cases array.
  auto id_of = [](const std::map<std::string, std::int64_t>& ids, std::string prefix,
                  std::string suffix = "") {
    return [&ids, prefix, suffix](const std::string& role) {
      return prefix + std::to_string(ids.at(role)) + suffix;
    };
  };
  const Case cases[] = {
      {"GET", fixed("/api/user/check-status"), none, {200, 200, 200, 200, 200}},
      {"GET", fixed("/api/boutique/check-status"), none, {200, 200, 200, 200, 200}},
      {"GET", fixed("/api/boutiques"), none, {200, 200, 200, 200, 200}},
      {"GET", fixed("/api/boutiques/" + shop), none, {200, 200, 200, 200, 200}},
      {"GET", fixed("/api/natures"), none, {200, 200, 200, 200, 200}},
      {"GET", fixed("/api/natures/1"), none, {200, 200, 200, 200, 200}},
      {"POST",
       fixed("/api/natures"),
       [](const std::string& role) -> std::optional<json> {
         return json{{"name", "Cosmétique " + role}, {"config", {{"units", {"flacon"}}}}};
       },
       {201, 201, 403, 403, 403}},
      {"PUT",
       id_of(natures, "/api/natures/"),
       [](const std::string& role) -> std::optional<json> {
         return json{{"name", "Parapharmacie " + role}};
       },
       {200, 200, 403, 403, 403}},
      {"DELETE", id_of(natures, "/api/natures/"), none, {200, 200, 403, 403, 403}},
      {"GET", fixed("/api/anneeVente"), none, {200, 200, 200, 200, 200}},
      {"POST",
       fixed("/api/anneeVente"),
       [](const std::string& role) -> std::optional<json> {
         // Gives each role its own year from its name's length: admin 2065, admin1 2066,
         // gestionnaire 2072, comptable 2069, vendeur 2067. No two POSTs collide.
         return json{{"annee", 2060 + static_cast<int>(role.size())}, {"is_active", true}};
       },
       {201, 201, 403, 403, 403}},
      {"PATCH",
       id_of(years, "/api/anneeVente/", "/toggle-status"),
       [](const std::string&) -> std::optional<json> { return json::object(); },
       {200, 200, 403, 403, 403}},
      {"DELETE", id_of(years, "/api/anneeVente/"), none, {200, 200, 403, 403, 403}},
      // The owner reads itself; shop staff cannot see the owner; readers cannot see others.
      {"GET",
       fixed("/api/user/" + std::to_string(owner_.user_id)),
       none,
       {200, 404, 404, 403, 403}},
      {"GET",
       fixed("/api/user/" + std::to_string(user_ids_.at("vendeur"))),
       none,
       {200, 200, 200, 403, 200}},
      {"POST", fixed("/api/logout"), none, {200, 200, 200, 200, 200}},
  };
  // Every request names the owner's first shop, where all staff work, so only role and permission
  // decide the outcome.
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < kRoles.size(); ++i) {
      const std::string& role = kRoles[i];
      const std::string target = c.target(role);
      const auto response =
          service_.request(c.method, target, as(role, owner_.boutique_id), c.body(role));
      EXPECT_EQ(response.status, c.expected[i])
          << role << " " << c.method << " " << target << " → " << response.raw;
      // The refusal text is checked only for expected 403s outside /user/ routes; the 403 text of
      // those routes is not asserted.
      if (response.status == 403 && c.expected[i] == 403 &&
          target.find("/user/") == std::string::npos) {
        EXPECT_EQ(response.message(), "Accès refusé : Rôle insuffisant.") << target;
      }
    }
  }
}

TEST_F(AccessTest, ShopScopeFollowsTheHeaderOnlyWithinReach) {
  const std::string foreign = "Accès refusé : cette boutique ne fait pas partie de votre compte.";
  // The owner works in any shop of its account, never in another account's.
  EXPECT_EQ(service_.get("/api/anneeVente", as("admin", second_shop_)).status, 200);
  // A shop of another account is refused with 403 and the account message, not with 404.
  auto refused = service_.get("/api/anneeVente", as("admin", other_shop_));
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.message(), foreign);
  // Staff work in their own shop only, even within the same account.
  for (const std::string role : {"admin1", "gestionnaire", "comptable", "vendeur"}) {
    refused = service_.get("/api/anneeVente", as(role, second_shop_));
    EXPECT_EQ(refused.status, 403) << role;
    EXPECT_EQ(refused.message(), foreign) << role;
    // Without a header they work in their own shop.
    EXPECT_EQ(service_.get("/api/anneeVente", as(role, std::nullopt)).status, 200) << role;
  }
  // The owner has no shop of its own: a shop route needs one named.
  refused = service_.get("/api/anneeVente", as("admin", std::nullopt));
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.message(), "Aucune boutique sélectionnée.");
  // A header that is not a shop id, and a shop named twice differently.
  for (const std::string value : {"abc", "0", "-3", "2.5", "9999999999999999999999"}) {
    const auto bad = service_.request("GET", "/api/anneeVente", as("admin", std::nullopt),
                                      std::nullopt, {{"X-Boutique-Id", value}});
    EXPECT_EQ(bad.status, 400) << value;
    EXPECT_EQ(bad.message(), "Boutique invalide.") << value;
  }
  // A boutique_id in the query that differs from the header is refused with 403; the same id as
  // the header passes.
  EXPECT_EQ(service_
                .get("/api/anneeVente?boutique_id=" + std::to_string(second_shop_),
                     as("admin", owner_.boutique_id))
                .status,
            403);
  EXPECT_EQ(service_
                .get("/api/anneeVente?boutique_id=" + std::to_string(owner_.boutique_id),
                     as("admin", owner_.boutique_id))
                .status,
            200);
  // A boutique_id in the body is compared too, here sent as a string. The refusal must leave no
  // 2050 year written.
  const auto body_mismatch =
      service_.request("POST", "/api/anneeVente", as("admin", owner_.boutique_id),
                       json{{"annee", 2050}, {"boutique_id", std::to_string(second_shop_)}});
  EXPECT_EQ(body_mismatch.status, 403);
  EXPECT_EQ(service_.sql_number("SELECT COUNT(*) FROM annees_vente WHERE annee = 2050"), 0);
}

TEST_F(AccessTest, RecordsOfAnotherShopOrAccountAreNotFound) {
  const Caller owner = as("admin", owner_.boutique_id);
  const Caller stranger{other_token_, other_shop_};
  // Shops
  EXPECT_EQ(service_.get("/api/boutiques/" + std::to_string(other_shop_), owner).status, 404);
  EXPECT_EQ(
      service_.get("/api/boutiques/" + std::to_string(second_shop_), as("vendeur", {})).status,
      404);
  // The shop list counts show reach: the vendeur sees its own shop, the owner both shops, and the
  // stranger its single shop.
  EXPECT_EQ(service_.get("/api/boutiques", as("vendeur", {})).body.size(), 1u);
  EXPECT_EQ(service_.get("/api/boutiques", owner).body.size(), 2u);
  EXPECT_EQ(service_.get("/api/boutiques", stranger).body.size(), 1u);
  // Natures an owner adds are its account's own.
  const auto created = service_.post(
      "/api/natures", {{"name", "Boulangerie"}, {"config", {{"units", {"pain"}}}}}, owner);
  const std::string mine =
      "/api/natures/" + std::to_string(created.body["nature"]["id"].get<int>());
  EXPECT_EQ(service_.get(mine, owner).status, 200);
  EXPECT_EQ(service_.get(mine, as("vendeur", {})).status, 200);
  EXPECT_EQ(service_.get(mine, stranger).status, 404);
  EXPECT_EQ(service_.request("PUT", mine, stranger, json{{"name", "Volée"}}).status, 404);
  EXPECT_EQ(service_.request("DELETE", mine, stranger).status, 404);
  // The stranger lists one nature fewer than the owner: the Boulangerie just added to the owner's
  // account.
  EXPECT_EQ(service_.get("/api/natures", stranger).body.size(), 8u);
  EXPECT_EQ(service_.get("/api/natures", owner).body.size(), 9u);
  // Fiscal years of another shop, even of the same account, by id.
  const auto years = service_.get("/api/anneeVente", {other_token_, other_shop_});
  const std::string theirs =
      "/api/anneeVente/" + std::to_string(years.body[0]["id"].get<std::int64_t>());
  EXPECT_EQ(service_.request("PATCH", theirs + "/toggle-status", owner, json::object()).status,
            404);
  EXPECT_EQ(service_.request("DELETE", theirs, owner).status, 404);
  // Users of another account.
  EXPECT_EQ(service_.get("/api/user/" + std::to_string(other_owner_), owner).status, 404);
  EXPECT_EQ(service_.get("/api/user/" + std::to_string(owner_.user_id), stranger).status, 404);
}

}  // namespace
}  // namespace tobaro::testing
