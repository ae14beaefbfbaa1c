/*
 * Reads and writes access tokens. find_session resolves a token digest in a single query to its
 * user, role and permission flags, plus the states of the user's own shop and of the shop the
 * request names. The other functions insert, refresh and revoke token rows.
 */
#include "modules/auth/repository.hpp"

#include "util/time.hpp"

namespace tobaro::auth {
namespace {

// Revoked tokens and deleted users match no row. Both shop joins are LEFT joins, so a missing shop
// leaves its four columns null. The named shop is joined by id alone, whatever account owns it,
// and reachability is judged later. Columns 0–2 hold the token, 3–7 the user, 8–11 the permission
// flags, 12–15 the own shop and 16–19 the named shop.
constexpr std::string_view kSessionQuery = R"sql(
SELECT t.id, t.last_used_at, t.created_at, u.id, u.account_id, u.role, u.is_active, u.boutique_id,
       u.can_reappro, u.can_change_prices, u.can_view_ca, u.can_view_margins,
       own.id, own.account_id, own.is_active, own.deleted_at IS NOT NULL,
       named.id, named.account_id, named.is_active, named.deleted_at IS NOT NULL
FROM access_tokens t
JOIN users u ON u.id = t.user_id AND u.deleted_at IS NULL
LEFT JOIN boutiques own ON own.id = u.boutique_id
LEFT JOIN boutiques named ON named.id = ?2
WHERE t.token_hash = ?1 AND t.revoked_at IS NULL
)sql";

std::optional<ShopState> read_shop(const db::Statement& s, int first) {
  // A null id column means the join found no shop.
  if (s.is_null(first)) return std::nullopt;
  return ShopState{.id = s.int64(first),
                   .account_id = s.int64(first + 1),
                   .is_active = s.int64(first + 2) != 0,
                   .deleted = s.int64(first + 3) != 0};
}

}  // namespace

std::optional<Session> find_session(db::Connection& c, std::string_view digest,
                                    std::optional<std::int64_t> named_shop_id) {
  auto s = c.cached(kSessionQuery);
  s->bind(1, digest);
  s->bind(2, named_shop_id);
  if (!s->step()) return std::nullopt;
  Session session;
  session.token_id = s->int64(0);
  session.last_used_at = s->int64(1);
  // An unreadable instant reads as the epoch: the session is then past its maximum age.
  session.created_at = util::unix_seconds_of(s->text_view(2)).value_or(0);
  session.user_id = s->int64(3);
  session.account_id = s->int64(4);
  const auto role = domain::parse_role(s->text(5));
  if (!role) return std::nullopt;  // a role this service does not know opens nothing
  session.role = *role;
  session.is_active = s->int64(6) != 0;
  if (!s->is_null(7)) session.own_boutique_id = s->int64(7);
  int column = 8;
  // Flags are read in kAllPermissions order starting at column 8, and reading the own shop at
  // column 12 relies on there being exactly four flag columns.
  for (domain::Permission p : domain::kAllPermissions) {
    if (s->int64(column++) != 0) session.permissions.push_back(p);
  }
  session.own_shop = read_shop(*s, 12);
  session.named_shop = read_shop(*s, 16);
  return session;
}

std::int64_t insert_token(db::Connection& c, std::int64_t user_id, std::string_view digest,
                          std::optional<std::string> platform, std::int64_t now) {
  auto s = c.prepare(
      "INSERT INTO access_tokens (user_id, token_hash, platform, last_used_at) "
      "VALUES (?1, ?2, ?3, ?4)");
  s.bind(1, user_id).bind(2, digest);
  s.bind(3, platform);
  s.bind(4, now);
  s.run();
  // Returns the row id of the new token.
  return c.last_insert_rowid();
}

void touch_token(db::Connection& c, std::int64_t token_id, std::int64_t now) {
  auto s =
      c.cached("UPDATE access_tokens SET last_used_at = ?2 WHERE id = ?1 AND last_used_at < ?2");
  s->bind(1, token_id).bind(2, now);
  s->run();
}

void revoke_token(db::Connection& c, std::int64_t token_id) {
  auto s = c.prepare(
      "UPDATE access_tokens SET revoked_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
      "WHERE id = ?1 AND revoked_at IS NULL");
  s.bind(1, token_id).run();
}

}  // namespace tobaro::auth
