/*
 * Turns a loaded session and a route's access rules into the request's auth context and working
 * shop, or else a refusal. parse reads the shop header, and may_reach tells whether a shop is open
 * to the session. decide_access copies the session, runs the checks in order and resolves the
 * shop.
 */
#include "modules/auth/access_rules.hpp"

#include <charconv>

#include "http/body_reader.hpp"
#include "http/errors.hpp"

namespace tobaro::auth {

ShopHeader ShopHeader::parse(std::optional<std::string_view> value) {
  ShopHeader header;
  if (!value) return header;
  const std::string text = http::trim(*value);
  if (text.empty()) return header;
  header.present = true;
  std::int64_t id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The id is kept only when the whole trimmed text is a positive integer. "12" gives 12, while
  // "12a", "0" or "-3" leave present set with no id, which decide_access refuses as an invalid
  // shop.
  if (ec == std::errc{} && end == text.data() + text.size() && id > 0) header.id = id;
  return header;
}

bool may_reach(const Session& session, const ShopState& shop) {
  if (shop.deleted) return false;
  if (session.role == http::Role::admin) return shop.account_id == session.account_id;
  return session.own_boutique_id == shop.id;
}

AccessDecision decide_access(const Session& session, const http::RouteAccess& access,
                             const ShopHeader& header) {
  AccessDecision decision;
  http::AuthContext& auth = decision.auth;
  auth.user_id = session.user_id;
  auth.role = session.role;
  auth.permissions = session.permissions;
  auth.own_boutique_id = session.own_boutique_id;
  auth.account_id = session.account_id;
  auth.token_id = session.token_id;
  auth.is_active = session.is_active;

  const bool owner = session.role == http::Role::admin;
  const bool own_shop_open =
      session.own_shop && !session.own_shop->deleted && session.own_shop->is_active;
  // named_shop is the shop loaded for the header's id, and it counts only when the session may
  // reach it.
  const bool named_reachable =
      header.id && session.named_shop && may_reach(session, *session.named_shop);
  // shop_active follows the named shop when it is reachable, otherwise the own shop; with neither,
  // it keeps its default.
  if (named_reachable) {
    auth.shop_active = session.named_shop->is_active;
  } else if (session.own_boutique_id) {
    auth.shop_active = own_shop_open;
  }

  if (!access.allow_disabled) {
    if (!session.is_active) throw http::forbidden(texts::kDeactivated);
    // Staff work in their shop only: while it is blocked nothing is open to them.
    if (!owner && !own_shop_open) throw http::forbidden(texts::kShopBlocked);
  }
  if (!http::role_allows(session.role, access.roles)) throw http::forbidden(texts::kRoleRefused);
  // The permission check reads the permissions copied into auth above.
  if (access.permission && !auth.has(*access.permission)) {
    throw http::forbidden(texts::kPermissionRefused);
  }
  // Routes without a shop scope, and routes open to disabled accounts, stop here with no shop.
  if (access.shop == http::ShopScope::none || access.allow_disabled) return decision;

  std::optional<std::int64_t> shop;
  bool shop_open = true;
  // A header naming a shop takes precedence over the own shop, but it must parse (400) and be
  // reachable (403). Without a header, the session's own shop is used; an owner with no own shop
  // gets none.
  if (header.present) {
    if (!header.id) throw http::bad_request(texts::kInvalidShop);
    if (!named_reachable) throw http::forbidden(texts::kForeignShop);
    shop = *header.id;
    shop_open = session.named_shop->is_active;
  } else if (session.own_boutique_id) {
    shop = *session.own_boutique_id;
    shop_open = own_shop_open;
  }
  if (!shop && access.shop == http::ShopScope::required) throw http::bad_request(texts::kNoShop);
  if (shop && !shop_open) throw http::forbidden(texts::kShopBlocked);
  decision.boutique_id = shop;
  return decision;
}

}  // namespace tobaro::auth
