/*
 * Tests decide_access directly, without a server, from hand-built sessions: each case sets the
 * caller's role and permissions, the caller's own shop, and the shop row the database found for
 * the header. It then passes the header text through ShopHeader::parse. The helper outcome reduces
 * every decision to a status: 0 when access is granted, otherwise the status carried by the thrown
 * http::ApiError. Three tables cover role and permission checks, which shop the header selects for
 * each role, and refusals for inactive accounts and for blocked or deleted shops, where a route
 * built with allowing_disabled still answers and reports the flags instead.
 */
#include "modules/auth/access_rules.hpp"

#include <gtest/gtest.h>

#include "http/errors.hpp"

namespace tobaro::auth {
namespace {

using http::Permission;
using http::Role;
using http::RouteAccess;
using http::ShopScope;

// The ids only need to differ from one another; name_shop gives kForeignShop to account 2 and
// every other id to kAccount.
constexpr std::int64_t kAccount = 1;
constexpr std::int64_t kOwnShop = 10;
constexpr std::int64_t kSisterShop = 11;   // same account
constexpr std::int64_t kForeignShop = 20;  // another account

// Every role except admin gets kOwnShop as its own shop, active and not deleted. The admin session
// has no own shop, so without a header it cannot satisfy a route whose shop scope is required.
Session session_of(Role role, std::vector<Permission> permissions = {}) {
  Session s;
  s.user_id = 5;
  s.account_id = kAccount;
  s.role = role;
  s.permissions = std::move(permissions);
  if (role != Role::admin) {
    s.own_boutique_id = kOwnShop;
    s.own_shop = ShopState{kOwnShop, kAccount, true, false};
  }
  return s;
}

// Sets the shop the header resolved to. The four ShopState fields are given in the order id,
// account, active, deleted.
void name_shop(Session& s, std::int64_t id, bool active = true, bool deleted = false) {
  s.named_shop = ShopState{id, id == kForeignShop ? 2 : kAccount, active, deleted};
}

// Status of the refusal, or 0 when access is granted.
int outcome(const Session& s, const RouteAccess& access, std::optional<std::string> header) {
  // Parsing sits inside the try as well, so a refusal raised by either call comes back as a
  // status. For example, "dix" on a required route gives 400.
  try {
    decide_access(s, access, ShopHeader::parse(header));
    return 0;
  } catch (const http::ApiError& e) {
    return e.status();
  }
}

TEST(AccessRules, RolesAndPermissionsReadAsTheInterfaceReadsThem) {
  // A shop scope of none keeps the header out of these cases, so only the role and permission
  // checks decide.
  const RouteAccess owners_only = RouteAccess::roles_only({Role::admin}).with_shop(ShopScope::none);
  const RouteAccess reappro =
      RouteAccess::signed_in().with_permission(Permission::can_reappro).with_shop(ShopScope::none);
  const RouteAccess margins = RouteAccess::roles_only({Role::comptable})
                                  .with_permission(Permission::can_view_margins)
                                  .with_shop(ShopScope::none);
  struct Case {
    Role role;
    std::vector<Permission> permissions;
    RouteAccess access;
    int expected;
  };
  // Columns are role, permissions held, route, and expected status. The admin1 rows show that
  // passing a role check does not grant permissions.
  const Case cases[] = {
      {Role::admin, {}, owners_only, 0},
      {Role::admin1, {}, owners_only, 0},  // admin1 passes every role check
      {Role::gestionnaire, {}, owners_only, 403},
      {Role::vendeur, {}, owners_only, 403},
      {Role::admin, {}, reappro, 0},     // the owner holds every permission
      {Role::admin1, {}, reappro, 403},  // admin1 holds none of its own
      {Role::admin1, {Permission::can_reappro}, reappro, 0},
      {Role::vendeur, {Permission::can_reappro}, reappro, 0},
      {Role::vendeur, {Permission::can_view_ca}, reappro, 403},
      {Role::comptable, {Permission::can_view_margins}, margins, 0},
      {Role::vendeur, {Permission::can_view_margins}, margins, 403},
      {Role::comptable, {}, margins, 403},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(session_of(c.role, c.permissions), c.access, std::nullopt), c.expected)
        << http::to_string(c.role);
  }
}

TEST(AccessRules, TheShopIsTheHeadersWhenWithinReach) {
  const RouteAccess required = RouteAccess::signed_in().with_shop(ShopScope::required);
  const RouteAccess optional = RouteAccess::signed_in().with_shop(ShopScope::optional);
  struct Case {
    Role role;
    std::optional<std::int64_t> named;  // what the database found for the header
    std::optional<std::string> header;
    RouteAccess access;
    int expected;
    std::optional<std::int64_t> shop;
  };
  // " 11 " passes with its spaces trimmed, and an empty header counts as no header. Staff naming
  // the sister shop are refused even though it belongs to the same account.
  const Case cases[] = {
      {Role::admin, kOwnShop, "10", required, 0, kOwnShop},
      {Role::admin, kSisterShop, " 11 ", required, 0, kSisterShop},
      {Role::admin, kForeignShop, "20", required, 403, {}},
      {Role::admin, {}, "99", required, 403, {}},  // no such shop
      {Role::admin, {}, {}, required, 400, {}},
      {Role::admin, {}, {}, optional, 0, {}},
      {Role::admin, {}, "dix", required, 400, {}},
      {Role::admin, {}, "", required, 400, {}},  // blank is no header
      {Role::vendeur, kOwnShop, "10", required, 0, kOwnShop},
      {Role::vendeur, {}, {}, required, 0, kOwnShop},
      {Role::vendeur, kSisterShop, "11", required, 403, {}},
      {Role::admin1, kSisterShop, "11", required, 403, {}},
  };
  for (const auto& c : cases) {
    Session s = session_of(c.role);
    // With no named shop, the session holds only its own shop; for the "99" case this means the
    // header named nothing that exists.
    if (c.named) name_shop(s, *c.named);
    SCOPED_TRACE(std::string(http::to_string(c.role)) + " " + c.header.value_or("(none)"));
    EXPECT_EQ(outcome(s, c.access, c.header), c.expected);
    if (c.expected == 0) {
      // Called again to read which shop was chosen. A vendeur with no header falls back to its own
      // shop (10), while the admin on an optional route gets no shop.
      EXPECT_EQ(decide_access(s, c.access, ShopHeader::parse(c.header)).boutique_id, c.shop);
    }
  }
}

TEST(AccessRules, DisabledAccountsAndBlockedShopsAreRefusedExceptByStatusRoutes) {
  const RouteAccess ordinary = RouteAccess::signed_in().with_shop(ShopScope::none);
  // Same route, but disabled callers are answered: the decision succeeds and carries is_active and
  // shop_active in its auth part.
  const RouteAccess status = ordinary.allowing_disabled();
  const RouteAccess in_shop = RouteAccess::signed_in().with_shop(ShopScope::required);

  Session inactive = session_of(Role::vendeur);
  inactive.is_active = false;
  EXPECT_EQ(outcome(inactive, ordinary, {}), 403);
  const auto told = decide_access(inactive, status, ShopHeader{});
  EXPECT_FALSE(told.auth.is_active);

  Session blocked = session_of(Role::vendeur);
  // The staff member's own shop is blocked, so every ordinary route is refused to it, not just
  // shop work.
  blocked.own_shop->is_active = false;
  EXPECT_EQ(outcome(blocked, ordinary, {}), 403);
  EXPECT_FALSE(decide_access(blocked, status, ShopHeader{}).auth.shop_active);

  // The owner keeps its account; only work inside the blocked shop stops.
  Session owner = session_of(Role::admin);
  // The named sister shop is inactive. Routes without a shop scope still pass, but a
  // required-scope route naming it gives 403.
  name_shop(owner, kSisterShop, /*active=*/false);
  EXPECT_EQ(outcome(owner, ordinary, "11"), 0);
  EXPECT_EQ(outcome(owner, in_shop, "11"), 403);
  EXPECT_FALSE(decide_access(owner, status, ShopHeader::parse("11")).auth.shop_active);
  // A fresh owner session with no header and no own shop reports shop_active true.
  EXPECT_TRUE(decide_access(session_of(Role::admin), status, ShopHeader{}).auth.shop_active);

  // A deleted shop is out of reach, as if it did not exist.
  Session deleted = session_of(Role::admin);
  // Active but deleted: refused with 403 like a shop of another account, not with a blocked-shop
  // answer.
  name_shop(deleted, kSisterShop, true, /*deleted=*/true);
  EXPECT_EQ(outcome(deleted, in_shop, "11"), 403);
}

}  // namespace
}  // namespace tobaro::auth
