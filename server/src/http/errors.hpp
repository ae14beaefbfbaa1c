#pragma once

#include <cstddef>
#include <string_view>

#include "domain/refusal.hpp"
#include "http/json.hpp"

namespace tobaro::http {

// Below the routes a refusal is a domain value; here it becomes an answer with its status,
// the body below and, for 429, Retry-After.
using ApiError = domain::Refusal;

// The one body shape of every refusal.
Json error_body(std::string_view text, const Json& field_errors = nullptr);

namespace texts {
using namespace domain::texts;
inline constexpr std::string_view kMethodNotAllowed = "Méthode non autorisée pour cette ressource.";
inline constexpr std::string_view kHeadersTooLarge = "En-têtes de requête trop volumineux.";
}  // namespace texts

using domain::bad_request;
using domain::conflict;
using domain::forbidden;
using domain::internal_error;
using domain::not_found;
using domain::too_many_requests;
using domain::unauthorized;
using domain::unprocessable;

ApiError method_not_allowed(std::string_view text = texts::kMethodNotAllowed);
// `limit_bytes` is named in the text so the user knows what to shrink.
ApiError payload_too_large(std::size_t limit_bytes);

}  // namespace tobaro::http
