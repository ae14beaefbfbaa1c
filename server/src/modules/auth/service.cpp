/*
 * Runs sign-in, sign-out and the per-request token check against the database. Login folds the
 * e-mail, takes a throttle attempt, checks the password, settles the attempt and only then writes
 * a token digest. live_session turns a presented token into its session and applies both expiries.
 * mark_used writes the last use back only once the touch interval has passed.
 */
#include "modules/auth/service.hpp"

#include "domain/refusal.hpp"
#include "modules/auth/access_rules.hpp"
#include "modules/auth/repository.hpp"
#include "modules/shops/repository.hpp"
#include "modules/users/email.hpp"
#include "security/password.hpp"
#include "security/token.hpp"
#include "util/time.hpp"

namespace tobaro::auth {
namespace {

// Longer platform markers are cut to this many bytes rather than refused.
constexpr std::size_t kMaxPlatformLength = 64;

}  // namespace

AuthService::AuthService(db::Database& db, AuthSettings settings)
    : db_(db),
      settings_(settings),
      throttle_(std::make_shared<LoginThrottle>(db, settings.throttle)) {}

LoginResult AuthService::login(const std::string& email, const std::string& password,
                               const std::string& client_address,
                               std::optional<std::string> platform) {
  const std::string normalised = users::normalise_email(email);
  // Keyed on the folded e-mail, the same form the user lookup uses.
  auto ticket = throttle_->begin(normalised, client_address);
  if (const auto* wait = std::get_if<std::chrono::seconds>(&ticket)) {
    throw too_many_attempts(*wait);
  }
  auto& attempt = std::get<LoginThrottle::Attempt>(ticket);

  const auto user =
      db_.read([&](db::Connection& c) { return users::find_by_email(c, normalised); });
  // An unknown e-mail still goes through verify_against_nothing and then counts as a failure, so
  // it ends like a wrong password: same failed attempt, same 401 text.
  const bool matches = user ? security::verify_password(password, user->password_hash)
                            : (security::verify_against_nothing(password), false);
  if (!matches) {
    attempt.failed();
    throw domain::unauthorized(texts::kBadCredentials);
  }
  // Settled as a success before the active check: a deactivated account with the right password
  // clears its count but still gets 403.
  attempt.succeeded();
  if (!user->is_active) throw domain::forbidden(texts::kDeactivated);

  if (platform && platform->size() > kMaxPlatformLength) platform->resize(kMaxPlatformLength);
  std::string token = security::new_token();
  // Only the digest is stored; the token itself leaves once, in the result.
  const std::string digest = security::token_digest(token);
  db_.write([&](db::Connection& c) {
    // Checked under the writer lock, so that a shop blocked meanwhile is seen.
    if (user->role != domain::Role::admin) {
      // With value_or(0), a non-admin without a shop id looks up id 0 and, finding no shop, is
      // refused as blocked.
      const auto shop = shops::find(c, user->boutique_id.value_or(0));
      if (!shop || !shop->is_active) throw domain::forbidden(texts::kShopBlocked);
    }
    insert_token(c, user->id, digest, platform, util::unix_now());
  });
  return LoginResult{std::move(token), *user};
}

void AuthService::logout(const domain::AuthContext& caller) {
  db_.write([&](db::Connection& c) { revoke_token(c, caller.token_id); });
}

Session AuthService::live_session(std::string_view token,
                                  std::optional<std::int64_t> named_shop) const {
  if (!security::looks_like_token(token)) throw domain::unauthorized();
  const std::string digest = security::token_digest(token);
  const auto session =
      db_.read([&](db::Connection& c) { return find_session(c, digest, named_shop); });
  if (!session) throw domain::unauthorized();
  const std::int64_t now = util::unix_now();
  // With the defaults, a token left unused dies 30 days after its last recorded use, and one used
  // daily still dies 180 days after creation.
  if (now - session->last_used_at > settings_.idle_expiry.count()) throw domain::unauthorized();
  if (now - session->created_at > settings_.absolute_expiry.count()) throw domain::unauthorized();
  return *session;
}

void AuthService::mark_used(const Session& session) {
  const std::int64_t now = util::unix_now();
  // A session used 59 s after its last recorded use writes nothing; at 60 s it writes now.
  if (now - session.last_used_at >= settings_.touch_interval.count()) {
    db_.write([&](db::Connection& c) { touch_token(c, session.token_id, now); });
  }
}

}  // namespace tobaro::auth
