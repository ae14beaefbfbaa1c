/*
 * Wires the token and shop checks into the dispatcher as an access guard. authorize extracts the
 * bearer token and the shop header, loads the session through AuthService and lets decide_access
 * rule on it. It then checks that any boutique_id repeated in the query or the JSON body matches
 * the chosen shop. Only after that does it mark the session used and fill the request.
 */
#include "modules/auth/guard.hpp"

#include <charconv>
#include <string>

#include "http/body_reader.hpp"
#include "http/errors.hpp"
#include "http/request.hpp"
#include "modules/auth/access_rules.hpp"

namespace tobaro::auth {
namespace {

std::optional<std::string_view> bearer_token(const http::Request& request) {
  const auto header = request.header("Authorization");
  // The scheme is matched case-insensitively on its first seven characters, space included, and
  // spaces around the token are trimmed. "bearer  abc " gives "abc", while a bare "Bearer " gives
  // an empty token.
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
  // An integer counts, and so does a string holding a whole integer once surrounding spaces are
  // trimmed. Any other JSON value, or text such as "7x", is a 400; a different id is a 403.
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
  // The body is parsed only when it is declared as JSON and is not blank.
  return type && type->find("application/json") != std::string_view::npos &&
         request.body.find_first_not_of(" \t\r\n") != std::string::npos;
}

void authorize(AuthService& service, http::Request& request, const http::RouteAccess& access) {
  const auto token = bearer_token(request);
  if (!token) throw http::unauthorized();
  const ShopHeader header = ShopHeader::parse(request.header("X-Boutique-Id"));
  // The header id, possibly absent, lets the session load the named shop in the same read.
  const Session session = service.live_session(*token, header.id);

  AccessDecision decision = decide_access(session, access, header);
  if (decision.boutique_id) {
    if (const auto named = request.query.get("boutique_id")) {
      // The query value is wrapped as a JSON string, so it takes the string path of
      // check_named_shop.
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
  // This line is reached only once every check has passed, so a refused request is never marked
  // used.
  service.mark_used(session);
  request.auth = std::move(decision.auth);
  request.boutique_id = decision.boutique_id;
}

}  // namespace

http::AccessGuard make_access_guard(std::shared_ptr<AuthService> service) {
  // The lambda holds the shared_ptr, which keeps the service alive for as long as the guard
  // exists.
  return [service](http::Request& request, const http::RouteAccess& access) {
    authorize(*service, request, access);
  };
}

}  // namespace tobaro::auth
