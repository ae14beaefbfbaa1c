// Staff administration and one's own profile against the real service: who may do what to
// whom, the sessions that end with a block, a deletion, a role or a password change, and the
// writes a double click can repeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <set>
#include <thread>

#include "support/catalogue_calls.hpp"
#include "support/sale_records.hpp"

namespace tobaro::testing {
namespace {

// Expected answer texts are compared verbatim with the `message` or `error` field or with
// per-field errors, so any rewording in the service must be copied here.
const std::string kSessionEnded = "Session expirée ou non autorisée. Veuillez vous reconnecter.";
const std::string kDeactivatedLogin =
    "Votre compte a été désactivé. Veuillez contacter l'administrateur.";
const std::string kRoleRefused = "Accès refusé : Rôle insuffisant.";
const std::string kNotFound = "Utilisateur non trouvé";
const std::string kEmailTaken = "Cette adresse email est déjà utilisée.";
const std::string kAdminReserved =
    "Accès refusé : le rôle admin est réservé au propriétaire du compte.";
const std::string kOtherShop =
    "Accès refusé : vous ne pouvez gérer que le personnel de votre boutique.";
const std::string kOwnRole = "Vous ne pouvez pas modifier votre propre rôle.";
const std::string kOwnPasswordHere =
    "Changez votre mot de passe depuis votre profil : le mot de passe actuel y est demandé.";
const std::string kSelfToggle = "Vous ne pouvez pas désactiver votre propre compte.";
const std::string kSelfDelete = "Vous ne pouvez pas supprimer votre propre compte.";
const std::string kOwnProfileOnly = "Accès refusé : ce profil n'est pas le vôtre.";
const std::string kCreated = "Utilisateur créé avec succès";
const std::string kUpdated = "Compte et permissions mis à jour";
const std::string kActivated = "Compte utilisateur activé avec succès";
const std::string kDeactivated = "Compte utilisateur désactivé avec succès";
const std::string kDeleted = "Compte utilisateur supprimé avec succès";
const std::string kProfileUpdated = "Profil mis à jour avec succès";
// This is the password of every staff member made here, including the copies from fresh(), which
// reuse their model's hash.
const std::string kPassword = "secret-123";

// Builds the four permission flags in this order: reappro, prices, turnover, margins.
json permissions(bool reappro, bool prices, bool ca, bool margins) {
  return {{"can_reappro", reappro},
          {"can_change_prices", prices},
          {"can_view_ca", ca},
          {"can_view_margins", margins}};
}
const json kAllGranted = permissions(true, true, true, true);
const json kNoneGranted = permissions(false, false, false, false);
// This is the set the service stores for a comptable when it applies the role's defaults, as the
// create and update rows show.
const json kTurnoverOnly = permissions(false, false, true, false);

// Builds the administration path for one user id, with the id appended as decimal text.
std::string user_path(std::int64_t id) { return "/api/user/" + std::to_string(id); }
std::string profile_path(std::int64_t id) { return "/api/profil/" + std::to_string(id); }

// An owner with two shops (A, its first, and B) and one signed-in user of each role in A.
class StaffTest : public ::testing::Test {
 protected:
  // A user id with its e-mail and an open session. The caller is the token returned by login,
  // scoped to the member's shop.
  struct Member {
    std::int64_t id = 0;
    std::string email;
    Caller caller;
  };

  // Each test starts with a new owner, whose first shop is A, plus a second shop B. The owner's
  // session is scoped to A.
  void SetUp() override {
    owner_ = service_.create_first_owner();
    shop_a_ = owner_.boutique_id;
    shop_b_ = service_.create_shop(owner_.email, "Boutique Marché");
    admin_ = Caller{service_.login(owner_.email, owner_.password), shop_a_};
  }

  // Advances the shared counter, so each call yields a new address within the test.
  std::string next_email() { return "agent" + std::to_string(++emails_) + "@exemple.com"; }

  // The braced list is evaluated left to right, so the name takes emails_ + 1 before next_email
  // increments the counter. With emails_ at 3, the name is "Agent 4" and the address is number 4
  // too. An explicit e-mail leaves the counter unchanged.
  json form(const std::string& role, std::int64_t shop, const std::string& email = {}) {
    return {{"name", "Agent " + std::to_string(emails_ + 1)},
            {"email", email.empty() ? next_email() : email},
            {"role", role},
            {"boutique_id", shop},
            {"permissions", kNoneGranted},
            {"password", kPassword}};
  }

  // Created by the owner through the account form; fails the test unless 201.
  std::int64_t create(const std::string& role, std::int64_t shop) {
    // Goes through the owner's session, so owner-level rules apply and permissions are stored as
    // given.
    const auto created = service_.post("/api/register", form(role, shop), admin_);
    EXPECT_EQ(created.status, 201) << created.raw;
    // The throw stops the test here, because later steps would otherwise run against an id that
    // does not exist.
    if (created.status != 201) throw std::runtime_error("user not created: " + created.raw);
    return created.body["user"]["id"].get<std::int64_t>();
  }

  // Like create(), but it also logs the new user in. Each member therefore costs a registration
  // and a login.
  Member member(const std::string& role, std::int64_t shop) {
    Member m;
    const json body = form(role, shop);
    m.email = body["email"];
    const auto created = service_.post("/api/register", body, admin_);
    EXPECT_EQ(created.status, 201) << created.raw;
    m.id = created.body["user"]["id"].get<std::int64_t>();
    m.caller = Caller{service_.login(m.email, kPassword), shop};
    return m;
  }

  // A fresh user of that role and shop. The first of each kind comes through the account
  // form; the next ones are copies of it under a new e-mail, which spares a password hash
  // per copy (the password stays kPassword).
  std::int64_t fresh(const std::string& role, std::int64_t shop) {
    // Models are kept per role and shop pair, for example "vendeur@2", so each pair gets at most
    // one form registration per test.
    const std::string kind = role + "@" + std::to_string(shop);
    if (!models_.contains(kind)) models_[kind] = create(role, shop);
    // The copy keeps the model's account, name, hash, role, shop and four permission flags. Only
    // the e-mail changes, to the next counter value.
    service_.sql(
        "INSERT INTO users (account_id, name, email, password_hash, role, boutique_id, "
        "can_reappro, can_change_prices, can_view_ca, can_view_margins) "
        "SELECT account_id, name, '" +
        next_email() +
        "', password_hash, role, boutique_id, can_reappro, can_change_prices, can_view_ca, "
        "can_view_margins FROM users WHERE id = " +
        std::to_string(models_[kind]));
    // The copy is read back as the largest id, so no other user may be inserted between the two
    // statements.
    return service_.sql_number("SELECT MAX(id) FROM users");
  }

  Member fresh_member(const std::string& role, std::int64_t shop) {
    Member m;
    m.id = fresh(role, shop);
    // The address was chosen inside the SQL, so it is read back through the owner's view before
    // logging in.
    m.email = read(m.id)["email"];
    m.caller = Caller{service_.login(m.email, kPassword), shop};
    return m;
  }

  // What the owner reads of a user (null when gone).
  json read(std::int64_t id) {
    // Any non-200 answer becomes null. A deleted, foreign or never-created target therefore reads
    // the same before and after a refusal.
    const auto answer = service_.get(user_path(id), admin_);
    return answer.status == 200 ? answer.body : json(nullptr);
  }

  // Whether a session still opens calls.
  int status_of(const Caller& caller) {
    // Later tests read 200 as a session that still works and 401 as one the service has closed.
    return service_.get("/api/user/check-status", caller).status;
  }

  // Each test has its own service and its own database.
  TestService service_;
  Owner owner_;
  std::int64_t shop_a_ = 0;
  std::int64_t shop_b_ = 0;
  Caller admin_;
  // Numbers both the generated addresses and the "Agent N" names.
  int emails_ = 0;
  // Maps each role-and-shop key to the id of the first user made for it, which fresh() copies.
  std::map<std::string, std::int64_t> models_;
};

// Each row gets a fresh target, so rows that block, delete or re-role a user do not change the
// next row's subject. All callers except the owner are fresh members of shop A.
TEST_F(StaffTest, PermissionRulesByCallerTargetAndShop) {
  std::map<std::string, Member> callers;
  callers["admin"] = Member{owner_.user_id, owner_.email, admin_};
  for (const char* role : {"admin1", "gestionnaire", "vendeur", "comptable"}) {
    callers[role] = fresh_member(role, shop_a_);
  }
  // A second owner with its own account. The foreign user is placed in the newest shop, taken to
  // be the one this owner's creation added.
  const std::int64_t foreign_owner =
      service_.create_owner("autre@exemple.com", "motdepasse-9", "Autre Compte");
  const std::int64_t foreign = service_.create_user(
      "etranger@exemple.com", "vendeur", service_.sql_number("SELECT MAX(id) FROM boutiques"));
  ASSERT_GT(foreign_owner, 0);

  // Chooses the target's shop for a row: A (same as the callers) or B. For "create" it is the shop
  // asked for.
  enum Shop { same, other };
  struct Row {
    std::string op;      // get, create, update, toggle, delete, profil-get, profil-put
    std::string caller;  // the caller's role
    // The target's role; "self", "owner" or "foreign" (a user of another account). For
    // "create", the role asked for.
    std::string target;
    Shop shop;
    json body;  // extra fields of the form
    int status;
    std::string text;        // `message` of the answer
    // Null skips the permissions check; otherwise the stored flags must equal it exactly.
    json granted = nullptr;  // permissions stored after a create or an update
  };
  const json all = {{"permissions", kAllGranted}};
  const json none = json::object();
  // Some rows to note. The owner's partial permission object stores unnamed flags as false. A null
  // permissions field falls back to the role's defaults. Permissions sent by non-owners are
  // replaced by the defaults. The owner may resend its own unchanged "admin" role, but changing it
  // is refused. "B" in a body is swapped for shop B's id.
  const std::vector<Row> rows{
      // Reading one user.
      {"get", "admin", "vendeur", other, none, 200, ""},
      {"get", "admin1", "vendeur", same, none, 200, ""},
      {"get", "admin1", "vendeur", other, none, 404, kNotFound},
      {"get", "gestionnaire", "comptable", same, none, 200, ""},
      {"get", "gestionnaire", "owner", same, none, 404, kNotFound},
      {"get", "vendeur", "comptable", same, none, 403, kRoleRefused},
      {"get", "comptable", "self", same, none, 200, ""},
      {"get", "admin", "foreign", same, none, 404, kNotFound},
      // Creating: the owner grants as it ticks; the others get the role's defaults.
      {"create", "admin", "admin1", other, all, 201, kCreated, kAllGranted},
      {"create",
       "admin",
       "comptable",
       same,
       {{"permissions", nullptr}},
       201,
       kCreated,
       kTurnoverOnly},
      {"create",
       "admin",
       "vendeur",
       same,
       {{"permissions", {{"can_reappro", true}}}},
       201,
       kCreated,
       permissions(true, false, false, false)},
      {"create", "admin", "admin", same, none, 403, kAdminReserved},
      {"create", "admin1", "vendeur", same, all, 201, kCreated, kNoneGranted},
      {"create", "admin1", "gestionnaire", same, none, 403, kRoleRefused},
      {"create", "gestionnaire", "comptable", same, all, 201, kCreated, kTurnoverOnly},
      {"create", "gestionnaire", "vendeur", other, none, 403, kOtherShop},
      {"create", "gestionnaire", "admin1", same, none, 403, kRoleRefused},
      {"create", "vendeur", "vendeur", same, none, 403, kRoleRefused},
      {"create", "comptable", "comptable", same, none, 403, kRoleRefused},
      // Editing.
      {"update",
       "admin",
       "vendeur",
       other,
       {{"role", "comptable"}, {"permissions", {{"can_view_margins", true}}}},
       200,
       kUpdated,
       permissions(false, false, false, true)},
      {"update", "admin", "gestionnaire", same, {{"role", "admin"}}, 403, kAdminReserved},
      {"update",
       "admin1",
       "vendeur",
       same,
       {{"role", "comptable"}, {"permissions", kAllGranted}},
       200,
       kUpdated,
       kTurnoverOnly},
      {"update", "admin1", "gestionnaire", same, {{"name", "Nouveau Nom"}}, 403, kRoleRefused},
      {"update", "gestionnaire", "vendeur", same, {{"role", "gestionnaire"}}, 403, kRoleRefused},
      {"update", "gestionnaire", "vendeur", same, {{"boutique_id", "B"}}, 403, kOtherShop},
      {"update", "gestionnaire", "vendeur", other, {{"name", "Nouveau Nom"}}, 404, kNotFound},
      {"update", "admin", "self", same, {{"role", "admin1"}}, 403, kOwnRole},
      {"update", "gestionnaire", "self", same, {{"role", "vendeur"}}, 403, kOwnRole},
      {"update", "admin1", "self", same, {{"password", "nouveau-123"}}, 403, kOwnPasswordHere},
      {"update",
       "admin",
       "self",
       same,
       {{"name", "Propriétaire"}, {"role", "admin"}},
       200,
       kUpdated},
      {"update", "admin1", "owner", same, {{"name", "Intrus"}}, 404, kNotFound},
      // Blocking.
      {"toggle", "admin", "gestionnaire", other, none, 200, kDeactivated},
      {"toggle", "admin1", "vendeur", same, none, 200, kDeactivated},
      {"toggle", "admin1", "admin1", same, none, 403, kRoleRefused},
      {"toggle", "gestionnaire", "comptable", same, none, 200, kDeactivated},
      {"toggle", "gestionnaire", "gestionnaire", same, none, 403, kRoleRefused},
      {"toggle", "gestionnaire", "vendeur", other, none, 404, kNotFound},
      {"toggle", "admin", "self", same, none, 403, kSelfToggle},
      {"toggle", "admin1", "owner", same, none, 404, kNotFound},
      {"toggle", "vendeur", "vendeur", same, none, 403, kRoleRefused},
      // Deleting.
      {"delete", "admin", "admin1", other, none, 200, kDeleted},
      {"delete", "gestionnaire", "vendeur", same, none, 200, kDeleted},
      {"delete", "gestionnaire", "admin1", same, none, 403, kRoleRefused},
      {"delete", "admin1", "self", same, none, 403, kSelfDelete},
      {"delete", "comptable", "vendeur", same, none, 403, kRoleRefused},
      {"delete", "admin", "foreign", same, none, 404, kNotFound},
      // One's own profile only.
      {"profil-get", "vendeur", "self", same, none, 200, ""},
      {"profil-get", "admin", "vendeur", same, none, 403, kOwnProfileOnly},
      {"profil-put",
       "gestionnaire",
       "vendeur",
       same,
       {{"email", "x@exemple.com"}},
       403,
       kOwnProfileOnly},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.op + " by " + row.caller + " on " + row.target +
                 (row.shop == same ? " (same shop)" : " (other shop)"));
    // at() throws on a role missing from callers, so a typo in the table fails loudly.
    const Member& caller = callers.at(row.caller);
    const std::int64_t shop = row.shop == same ? shop_a_ : shop_b_;
    // Stays 0 for "create", whose target only exists once the answer brings its id.
    std::int64_t target = 0;
    if (row.target == "self") {
      target = caller.id;
    } else if (row.target == "owner") {
      target = owner_.user_id;
    } else if (row.target == "foreign") {
      target = foreign;
    } else if (row.op != "create") {
      // Copies the row's model user into the chosen shop.
      target = fresh(row.target, shop);
    }
    // These snapshots let a refusal be checked for having written nothing: no change to the target
    // and no new user row.
    const json before = read(target);
    const std::int64_t users_before = count_rows(service_, "users");

    json body = row.body;
    // Shop B's id is known only after SetUp, so the table uses "B" and it is swapped here.
    if (body.value("boutique_id", json()) == "B") body["boutique_id"] = shop_b_;
    ApiResponse answer;
    if (row.op == "get") {
      answer = service_.get(user_path(target), caller.caller);
    } else if (row.op == "create") {
      // Starts from a complete valid form in the requested role and shop, then applies the row's
      // extra fields. For example, "permissions": null replaces the default empty grant.
      json full = form(row.target, shop);
      full.update(body);
      answer = service_.post("/api/register", full, caller.caller);
    } else if (row.op == "update") {
      answer = service_.request("PUT", user_path(target), caller.caller, body);
    } else if (row.op == "toggle") {
      answer = service_.post(user_path(target) + "/toggle-status", json::object(), caller.caller);
    } else if (row.op == "delete") {
      answer = service_.request("DELETE", user_path(target), caller.caller);
    } else if (row.op == "profil-get") {
      answer = service_.get(profile_path(target), caller.caller);
    } else {
      answer = service_.request("PUT", profile_path(target), caller.caller, body);
    }

    EXPECT_EQ(answer.status, row.status) << answer.raw;
    EXPECT_EQ(answer.message(), row.text) << answer.raw;
    // A refusal carries the same text in `error` as in `message`.
    if (row.status >= 400) {
      EXPECT_EQ(answer.body.value("error", ""), row.text) << answer.raw;
      // A refusal changes nothing.
      EXPECT_EQ(read(target), before);
      EXPECT_EQ(count_rows(service_, "users"), users_before);
      continue;
    }
    // From here on the created user is the subject, so the granted check reads the new account.
    if (row.op == "create") target = answer.body["user"]["id"];
    if (row.op == "get" || row.op == "profil-get") {
      EXPECT_EQ(answer.body["id"], target);
    } else if (row.op == "toggle") {
      EXPECT_EQ(read(target)["is_active"], false);
    } else if (row.op == "delete") {
      EXPECT_TRUE(read(target).is_null());
    }
    // Reads through the owner, who can see every row's target, including those in shop B.
    if (!row.granted.is_null()) {
      EXPECT_EQ(read(target)["permissions"], row.granted);
    }
  }
}

// The owner lists its whole account across both shops. admin1 and gestionnaire list only shop A's
// staff, without the owner. A vendeur is refused.
TEST_F(StaffTest, ListShowsWhatEachCallerAdministers) {
  const Member admin1 = member("admin1", shop_a_);
  const Member manager = member("gestionnaire", shop_a_);
  const Member seller = member("vendeur", shop_a_);
  const std::int64_t elsewhere = create("vendeur", shop_b_);
  // Created and then deleted, so the lists must leave out removed users.
  const std::int64_t gone = create("comptable", shop_a_);
  ASSERT_EQ(service_.request("DELETE", user_path(gone), admin_).status, 200);
  // Another account's owner and shop, which must not show in any of these lists.
  service_.create_owner("autre@exemple.com", "motdepasse-9", "Autre Compte");

  const auto ids = [&](const Caller& caller) {
    const auto answer = service_.get("/api/user", caller);
    EXPECT_EQ(answer.status, 200) << answer.raw;
    std::set<std::int64_t> found;
    for (const json& user : answer.body) {
      // No listed user may carry its password hash.
      EXPECT_FALSE(user.contains("password_hash"));
      found.insert(user["id"].get<std::int64_t>());
    }
    return found;
  };
  using Ids = std::set<std::int64_t>;
  // The owner's list includes itself and shop B's seller, but not the deleted comptable.
  EXPECT_EQ(ids(admin_), (Ids{owner_.user_id, admin1.id, manager.id, seller.id, elsewhere}));
  // admin1 and gestionnaire see themselves and each other, but not the owner or anyone in shop B.
  EXPECT_EQ(ids(admin1.caller), (Ids{admin1.id, manager.id, seller.id}));
  EXPECT_EQ(ids(manager.caller), (Ids{admin1.id, manager.id, seller.id}));
  const auto refused = service_.get("/api/user", seller.caller);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.message(), kRoleRefused);
}

// The seller's token was issued before the block, yet the next call with it is refused.
TEST_F(StaffTest, BlockingEndsTheOpenSessionAtItsNextCall) {
  const Member seller = member("vendeur", shop_a_);
  ASSERT_EQ(status_of(seller.caller), 200);
  const std::string toggle = user_path(seller.id) + "/toggle-status";

  // A bare empty object flips an active user to inactive.
  EXPECT_EQ(service_.post(toggle, json::object(), admin_).message(), kDeactivated);
  const auto next = service_.get(user_path(seller.id), seller.caller);
  // The call targets the seller's own user path, but the answer is the closed-session 401, not a
  // role refusal.
  EXPECT_EQ(next.status, 401);
  EXPECT_EQ(next.message(), kSessionEnded);
  EXPECT_EQ(status_of(seller.caller), 401);
  const auto login =
      service_.post("/api/login", {{"email", seller.email}, {"password", kPassword}});
  // A blocked account's login gets 403 with its own message. That differs from the 401 a wrong
  // password gets.
  EXPECT_EQ(login.status, 403);
  EXPECT_EQ(login.message(), kDeactivatedLogin);

  // A repeated click that names the state it wants does not undo the first.
  EXPECT_EQ(service_.post(toggle, {{"is_active", false}}, admin_).message(), kDeactivated);
  // The explicit is_active false kept the account blocked rather than flipping it back.
  EXPECT_EQ(read(seller.id)["is_active"], false);

  // An empty body is what the interface sends: it flips the state back.
  const auto unblocked = service_.request("POST", toggle, admin_);
  EXPECT_EQ(unblocked.status, 200) << unblocked.raw;
  EXPECT_EQ(unblocked.message(), kActivated);
  EXPECT_EQ(unblocked.body["user"]["is_active"], true);
  // Reactivating the account does not revive tokens that the block closed.
  EXPECT_EQ(status_of(seller.caller), 401);  // the old session stays closed
  EXPECT_EQ(status_of(Caller{service_.login(seller.email, kPassword), shop_a_}), 200);
}

// Each case edits one field of a new seller, then checks two of that seller's sessions. Only a
// real role change or a non-empty new password closes them.
TEST_F(StaffTest, AnAdministratorsEditEndsTheTargetsSessionsOnRoleOrPasswordChangeOnly) {
  struct Case {
    json change;
    bool ends_sessions;
  };
  // An empty password means "unchanged". A move to shop B, a rename and a permission change all
  // keep sessions open.
  const Case cases[] = {
      {{{"name", "Nom Changé"}}, false}, {{{"permissions", kAllGranted}}, false},
      {{{"boutique_id", "B"}}, false},   {{{"password", ""}}, false},
      {{{"role", "vendeur"}}, false},  // the role it already has
      {{{"role", "comptable"}}, true},   {{{"password", "nouveau-123"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change.dump());
    // A new seller per case keeps one case's closed sessions from affecting the next.
    const Member seller = fresh_member("vendeur", shop_a_);
    // A second session shows that every session of the target is affected, not only the most
    // recent one.
    const Caller second{service_.login(seller.email, kPassword), shop_a_};
    json change = c.change;
    if (change.value("boutique_id", json()) == "B") change["boutique_id"] = shop_b_;
    const auto answer = service_.request("PUT", user_path(seller.id), admin_, change);
    ASSERT_EQ(answer.status, 200) << answer.raw;
    EXPECT_EQ(answer.message(), kUpdated);
    const int expected = c.ends_sessions ? 401 : 200;
    EXPECT_EQ(service_.get(profile_path(seller.id), seller.caller).status, expected);
    EXPECT_EQ(service_.get(profile_path(seller.id), second).status, expected);
  }
  // The new password opens, the old one no longer does.
  const Member seller = member("vendeur", shop_a_);
  // A form-registered member, so this check runs on a user created through the account form.
  ASSERT_EQ(service_.request("PUT", user_path(seller.id), admin_, json{{"password", "nouveau-123"}})
                .status,
            200);
  // The old password now gets 401, the same answer as any wrong password.
  EXPECT_EQ(service_.post("/api/login", {{"email", seller.email}, {"password", kPassword}}).status,
            401);
  service_.login(seller.email, "nouveau-123");
}

// The profile route requires the current password for a new password. A successful change keeps
// the session that made it and closes the others.
TEST_F(StaffTest, OwnPasswordChangeNeedsTheCurrentOneAndEndsOnlyTheOtherSessions) {
  const Member seller = member("vendeur", shop_a_);
  // A second login of the same seller, used to watch what happens to the other sessions.
  const Caller other{service_.login(seller.email, kPassword), shop_a_};
  const std::string path = profile_path(seller.id);

  const auto read_back = service_.get(path, seller.caller);
  ASSERT_EQ(read_back.status, 200) << read_back.raw;
  EXPECT_EQ(read_back.body["email"], seller.email);

  struct Refusal {
    json body;
    std::string field;
    std::string text;
  };
  const Refusal refusals[] = {
      {{{"password", "nouveau-mdp-1"}},
       "current_password",
       "Le mot de passe actuel est obligatoire."},
      {{{"password", "nouveau-mdp-1"}, {"current_password", "pas-le-bon"}},
       "current_password",
       "Le mot de passe actuel est incorrect."},
      {{{"password", "court-7"}, {"current_password", kPassword}},
       "password",
       "Le mot de passe doit contenir au moins 8 caractères."},
      {{{"nom", "   "}}, "nom", "Le nom est obligatoire."},
      {{{"email", "pas-un-email"}}, "email", "L'adresse email n'est pas valide."},
      {{{"email", " PROPRIETAIRE@exemple.com "}}, "email", kEmailTaken},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.body.dump());
    // A valid base body that each case overrides, so each refusal comes from the one field under
    // test.
    json body = {{"nom", "Awa Diop"}, {"email", seller.email}, {"password", ""}};
    body.update(r.body);
    const auto answer = service_.request("PUT", path, seller.caller, body);
    EXPECT_EQ(answer.status, 422) << answer.raw;
    // Errors are keyed by field, each with a one-element list of texts.
    EXPECT_EQ(answer.body["errors"][r.field], json::array({r.text})) << answer.raw;
  }
  // None of the refused updates touched the other session.
  EXPECT_EQ(status_of(other), 200);

  // An empty password keeps it, and keeps every session open.
  const auto renamed = service_.request(
      "PUT", path, seller.caller,
      json{{"nom", " Awa Diop "}, {"email", " Awa.Diop@Exemple.com"}, {"password", ""}});
  // The name is trimmed and the e-mail is trimmed and lower-cased before storing, as the two
  // checks below show.
  ASSERT_EQ(renamed.status, 200) << renamed.raw;
  EXPECT_EQ(renamed.message(), kProfileUpdated);
  EXPECT_EQ(renamed.body["user"]["name"], "Awa Diop");
  EXPECT_EQ(renamed.body["user"]["email"], "awa.diop@exemple.com");
  EXPECT_EQ(status_of(other), 200);

  // The current password is still kPassword, because the refusals above changed nothing.
  const auto changed = service_.request("PUT", path, seller.caller,
                                        json{{"nom", "Awa Diop"},
                                             {"email", "awa.diop@exemple.com"},
                                             {"password", "nouveau-mdp-1"},
                                             {"current_password", kPassword}});
  ASSERT_EQ(changed.status, 200) << changed.raw;
  // Only the session that made the change stays open. The other session is closed.
  EXPECT_EQ(status_of(seller.caller), 200);  // the session that changed it
  EXPECT_EQ(status_of(other), 401);
  // The address renamed above now logs in only with the new password.
  EXPECT_EQ(
      service_.post("/api/login", {{"email", "awa.diop@exemple.com"}, {"password", kPassword}})
          .status,
      401);
  service_.login("awa.diop@exemple.com", "nouveau-mdp-1");
}

// Each case breaks one field of an otherwise valid form. The answer must name only that field, and
// no user may be written.
TEST_F(StaffTest, RefusesBadFormFieldsOneByOneAndWritesNothing) {
  // A shop of another account, which the form rejects with the same message as a shop id that does
  // not exist.
  const std::int64_t foreign_shop = [&] {
    service_.create_owner("autre@exemple.com", "motdepasse-9", "Autre Compte");
    return service_.sql_number("SELECT MAX(id) FROM boutiques");
  }();
  // Takes an address so that a differently written copy of it collides.
  service_.post("/api/register", form("vendeur", shop_a_, "pris@exemple.com"), admin_);
  struct Case {
    std::string field;
    json value;  // null: left out
    std::string text;
  };
  // A null value means the field is removed from the form rather than sent as JSON null.
  const Case cases[] = {
      {"name", nullptr, "Le nom est obligatoire."},
      {"name", "   ", "Le nom est obligatoire."},
      {"name", 12, "Le nom doit être un texte."},
      {"email", "pas-un-email", "L'adresse email n'est pas valide."},
      {"email", "  PRIS@Exemple.com ", kEmailTaken},
      {"email", "proprietaire@exemple.com", kEmailTaken},
      {"role", "chef", "Le rôle doit être admin1, gestionnaire, comptable ou vendeur."},
      {"role", nullptr, "Le rôle est obligatoire."},
      {"boutique_id", foreign_shop, "La boutique choisie n'existe pas."},
      {"boutique_id", 999, "La boutique choisie n'existe pas."},
      {"boutique_id", "abc", "La boutique doit être un nombre entier."},
      {"permissions", {{"can_reappro", "oui"}}, "Chaque autorisation doit être vrai ou faux."},
      {"password", "cinq5", "Le mot de passe doit contenir au moins 6 caractères."},
      {"password", "", "Le mot de passe est obligatoire."},
  };
  const std::int64_t users_before = count_rows(service_, "users");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + " = " + c.value.dump());
    json body = form("vendeur", shop_a_);
    if (c.value.is_null()) {
      body.erase(c.field);
    } else {
      body[c.field] = c.value;
    }
    const auto answer = service_.post("/api/register", body, admin_);
    EXPECT_EQ(answer.status, 422) << answer.raw;
    // Exactly one key in `errors`: the other fields of the base form are all valid.
    EXPECT_EQ(answer.body["errors"].size(), 1u) << answer.raw;
    EXPECT_EQ(answer.body["errors"][c.field], json::array({c.text})) << answer.raw;
  }
  // The count of user rows is unchanged after all the refused forms.
  EXPECT_EQ(count_rows(service_, "users"), users_before);

  // The select box sends the shop as text.
  json body = form("vendeur", shop_a_);
  // The shop's id sent as a decimal string is accepted.
  body["boutique_id"] = std::to_string(shop_b_);
  const auto created = service_.post("/api/register", body, admin_);
  ASSERT_EQ(created.status, 201) << created.raw;
  // The stored shop comes back as a number.
  EXPECT_EQ(created.body["user"]["boutique_id"], shop_b_);
}

// Deleting a user keeps the row for past sales: the invoice still shows the seller's name. The row
// becomes invisible to the service, and its address can be registered again.
TEST_F(StaffTest, SoftDeleteFreesTheEmailAndKeepsThePastSalesAuthor) {
  const Member seller = member("vendeur", shop_a_);
  const std::int64_t riz = create_product(service_, admin_, "Riz", "10", "1500", "1000");
  // One cash sale by the seller: one unit at 1500, dated today in UTC.
  auto sale = service_.post(
      "/api/ventes",
      cash_sale(json::array({cart_line({{"id", riz}}, 1500)}), 1500, utc_now("%Y-%m-%d")),
      seller.caller);
  ASSERT_EQ(sale.status, 201) << sale.raw;
  const std::string invoice = "/api/facture/" + std::to_string(sale.body["venteID"].get<int>());
  // The cashier name recorded on the invoice is compared with the seller's name before the delete.
  const json author = service_.get(invoice, admin_).body[0]["nomCaissier"];
  EXPECT_EQ(author, read(seller.id)["name"]);

  const auto deleted = service_.request("DELETE", user_path(seller.id), admin_);
  ASSERT_EQ(deleted.status, 200) << deleted.raw;
  EXPECT_EQ(deleted.message(), kDeleted);
  // The deleted user's session is closed, and its login gets 401 rather than the blocked 403.
  EXPECT_EQ(status_of(seller.caller), 401);
  EXPECT_EQ(service_.post("/api/login", {{"email", seller.email}, {"password", kPassword}}).status,
            401);
  // Gone from every answer, but a second click finds nothing to delete.
  EXPECT_TRUE(read(seller.id).is_null());
  // The row is kept, yet it no longer counts as a user to delete.
  EXPECT_EQ(service_.request("DELETE", user_path(seller.id), admin_).status, 404);
  // The invoice still names the deleted seller.
  EXPECT_EQ(service_.get(invoice, admin_).body[0]["nomCaissier"], author);

  // The same address, written otherwise, opens a new account.
  std::string shouted = " " + seller.email + " ";
  // The address with added spaces and upper-cased letters must still be stored in its trimmed
  // lower-case form.
  std::transform(shouted.begin(), shouted.end(), shouted.begin(), ::toupper);
  const auto reused = service_.post("/api/register", form("comptable", shop_a_, shouted), admin_);
  EXPECT_EQ(reused.status, 201) << reused.raw;
  // Stored as the trimmed lower-case address, which equals the deleted user's address because the
  // generated ones are lower case.
  EXPECT_EQ(reused.body["user"]["email"], seller.email);
  // Two rows share the address: the deleted seller's kept row and the new comptable.
  EXPECT_EQ(count_rows(service_, "users", "email = '" + seller.email + "'"), 2);
  // The database itself holds one live account per address, whatever its case.
  EXPECT_THROW(service_.sql("INSERT INTO users (account_id, name, email, password_hash, role, "
                            "boutique_id) SELECT account_id, name, upper(email), password_hash, "
                            "role, boutique_id FROM users WHERE id = " +
                            std::to_string(reused.body["user"]["id"].get<std::int64_t>())),
               std::runtime_error);
}

// Two threads post the same form at once, three times over. Exactly one may succeed and the other
// must be told the address is taken.
TEST_F(StaffTest, TwoSimultaneousCreationsOfOneEmailMakeOneAccount) {
  // Each round uses its own address, so rounds do not collide with each other.
  for (int round = 0; round < 3; ++round) {
    const std::string body =
        form("vendeur", shop_a_, "double" + std::to_string(round) + "@exemple.com").dump();
    // A spin barrier: neither thread sends until both have their own client ready, which makes the
    // two requests overlap.
    std::atomic<int> ready{0};
    std::vector<int> statuses(2);
    std::vector<std::string> messages(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
      threads.emplace_back([&, i] {
        HttpClient own(service_.port());
        ++ready;
        while (ready < 2) std::this_thread::yield();
        // A raw request on the thread's own client, carrying the owner's token in the
        // Authorization header.
        const auto response = own.request(
            "POST", "/api/register",
            {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + admin_.token}},
            body);
        statuses[i] = response.status;
        messages[i] = response.body;
      });
    }
    for (auto& t : threads) t.join();
    // The order in which the threads finish varies, so statuses are sorted before comparing.
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{201, 422})) << messages[0] << messages[1];
    EXPECT_TRUE(messages[0].find(kEmailTaken) != std::string::npos ||
                messages[1].find(kEmailTaken) != std::string::npos);
    // Only one row holds the address after both requests.
    EXPECT_EQ(
        count_rows(service_, "users", "email = 'double" + std::to_string(round) + "@exemple.com'"),
        1);
  }
}

}  // namespace
}  // namespace tobaro::testing
