#include "modules/auth/service.hpp"

#include <fmt/format.h>

#include <charconv>

#include "http/body_reader.hpp"
#include "http/errors.hpp"
#include "modules/auth/access_rules.hpp"
#include "modules/auth/repository.hpp"
#include "modules/shops/repository.hpp"
#include "modules/users/email.hpp"
#include "security/password.hpp"
#include "security/token.hpp"
#include "util/time.hpp"

namespace tobaro::auth {
namespace {

constexpr std::size_t kMaxPlatformLength = 64;

std::optional<std::string_view> bearer_token(const http::Request& request) {
  const auto header = request.header("Authorization");
  if (!header || header->size() < 7 || !http::iequals(header->substr(0, 7), "Bearer ")) {
    return std::nullopt;
  }
  std::string_view token = header->substr(7);
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
  return token;
}

// A `boutique_id` sent again in the query or the body must name the shop the route works in.
void check_named_shop(const http::Json& value, std::int64_t boutique_id) {
  std::optional<std::int64_t> id;
  if (value.is_number_integer()) {
    id = value.get<std::int64_t>();
  } else if (value.is_string()) {
    const std::string text = http::trim(value.get<std::string>());
    std::int64_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (!text.empty() && ec == std::errc{} && end == text.data() + text.size()) id = parsed;
  }
  if (!id) throw http::bad_request(texts::kInvalidShop);
  if (*id != boutique_id) throw http::forbidden(texts::kForeignShop);
}

bool json_body(const http::Request& request) {
  const auto type = request.header("Content-Type");
  return type && type->find("application/json") != std::string_view::npos &&
         request.body.find_first_not_of(" \t\r\n") != std::string::npos;
}

std::string wait_text(std::chrono::seconds wait) {
  const auto minutes = (wait.count() + 59) / 60;
  return fmt::format("Trop de tentatives de connexion. Veuillez réessayer dans {} minute{}.",
                     minutes, minutes > 1 ? "s" : "");
}

}  // namespace

AuthService::AuthService(db::Database& db, AuthSettings settings)
    : db_(db), settings_(settings), throttle_(settings.throttle) {}

LoginResult AuthService::login(const std::string& email, const std::string& password,
                               const std::string& client_address,
                               std::optional<std::string> platform) {
  const std::string normalised = users::normalise_email(email);
  auto ticket = throttle_.begin(normalised, client_address);
  if (const auto* wait = std::get_if<std::chrono::seconds>(&ticket)) {
    throw http::too_many_requests(*wait, wait_text(*wait));
  }
  auto& attempt = std::get<LoginThrottle::Attempt>(ticket);

  const auto user =
      db_.read([&](db::Connection& c) { return users::find_by_email(c, normalised); });
  const bool matches = user ? security::verify_password(password, user->password_hash)
                            : (security::verify_against_nothing(password), false);
  if (!matches) {
    attempt.failed();
    throw http::unauthorized(texts::kBadCredentials);
  }
  attempt.succeeded();
  if (!user->is_active) throw http::forbidden(texts::kDeactivated);

  if (platform && platform->size() > kMaxPlatformLength) platform->resize(kMaxPlatformLength);
  std::string token = security::new_token();
  const std::string digest = security::token_digest(token);
  db_.write([&](db::Connection& c) {
    // Checked under the writer lock, so that a shop blocked meanwhile is seen.
    if (user->role != http::Role::admin) {
      const auto shop = shops::find(c, user->boutique_id.value_or(0));
      if (!shop || !shop->is_active) throw http::forbidden(texts::kShopBlocked);
    }
    insert_token(c, user->id, digest, platform, util::unix_now());
  });
  return LoginResult{std::move(token), *user};
}

void AuthService::logout(const http::AuthContext& caller) {
  db_.write([&](db::Connection& c) { revoke_token(c, caller.token_id); });
}

void AuthService::authorize(http::Request& request, const http::RouteAccess& access) {
  const auto token = bearer_token(request);
  if (!token || !security::looks_like_token(*token)) throw http::unauthorized();
  const std::string digest = security::token_digest(*token);
  const ShopHeader header = ShopHeader::parse(request.header("X-Boutique-Id"));

  const auto session =
      db_.read([&](db::Connection& c) { return find_session(c, digest, header.id); });
  if (!session) throw http::unauthorized();
  const std::int64_t now = util::unix_now();
  if (now - session->last_used_at > settings_.idle_expiry.count()) throw http::unauthorized();
  if (now - session->created_at > settings_.absolute_expiry.count()) throw http::unauthorized();

  AccessDecision decision = decide_access(*session, access, header);
  if (decision.boutique_id) {
    if (const auto named = request.query.get("boutique_id")) {
      check_named_shop(http::Json(std::string(*named)), *decision.boutique_id);
    }
    if (json_body(request)) {
      const http::Json& body = request.json();
      // The category form sends its empty fields back as "": that names no shop.
      if (body.is_object() && body.contains("boutique_id") && !body["boutique_id"].is_null() &&
          body["boutique_id"] != "") {
        check_named_shop(body["boutique_id"], *decision.boutique_id);
      }
    }
  }
  if (now - session->last_used_at >= settings_.touch_interval.count()) {
    db_.write([&](db::Connection& c) { touch_token(c, session->token_id, now); });
  }
  request.auth = std::move(decision.auth);
  request.boutique_id = decision.boutique_id;
}

http::AccessGuard make_access_guard(std::shared_ptr<AuthService> service) {
  return [service](http::Request& request, const http::RouteAccess& access) {
    service->authorize(request, access);
  };
}

}  // namespace tobaro::auth
