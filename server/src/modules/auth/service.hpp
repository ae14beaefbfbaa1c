#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "db/database.hpp"
#include "domain/caller.hpp"
#include "modules/auth/repository.hpp"
#include "modules/auth/throttle.hpp"
#include "modules/users/repository.hpp"

namespace tobaro::auth {

struct AuthSettings {
  // A token unused for this long no longer opens anything.
  std::chrono::seconds idle_expiry{30 * 24 * 3600};
  // However busy, a token is never good for longer than this.
  std::chrono::seconds absolute_expiry{180 * 24 * 3600};
  // How stale the recorded last use may get before it is written again: one write per token
  // and minute at most, instead of one per request.
  std::chrono::seconds touch_interval{60};
  LoginThrottle::Limits throttle;
};

struct LoginResult {
  std::string access_token;  // given once; only its digest is kept
  users::User user;
};

class AuthService {
 public:
  AuthService(db::Database& db, AuthSettings settings);

  // Checks the password (slow: run on a worker thread), refuses deactivated accounts and staff
  // of a blocked shop, and opens a session. Throws 401, 403 or 429 with the French text.
  LoginResult login(const std::string& email, const std::string& password,
                    const std::string& client_address, std::optional<std::string> platform);

  // Ends the session of the presented token.
  void logout(const domain::AuthContext& caller);

  // The open session of a presented token for the shop named in X-Boutique-Id; throws 401
  // for a token that is malformed, unknown, revoked or expired.
  Session live_session(std::string_view token, std::optional<std::int64_t> named_shop) const;

  // Records that the session was used, at most once per touch interval.
  void mark_used(const Session& session);

  // The sign-in budget, for the other places that check a password.
  std::shared_ptr<LoginThrottle> throttle() const { return throttle_; }

 private:
  db::Database& db_;
  AuthSettings settings_;
  std::shared_ptr<LoginThrottle> throttle_;
};

}  // namespace tobaro::auth
