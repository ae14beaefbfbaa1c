/*
 * Builds the refusals thrown across the service: each helper fixes one HTTP status and a text,
 * with 422 also carrying field errors and 429 a wait.
 */
#include "domain/refusal.hpp"

namespace tobaro::domain {

// The base is built before the members, so it copies `text` before `text_` moves it away, and
// what() returns the same text.
Refusal::Refusal(int status, std::string text, Json field_errors)
    : std::runtime_error(text),
      status_(status),
      text_(std::move(text)),
      field_errors_(std::move(field_errors)) {}

Refusal bad_request(std::string_view text) { return {400, std::string(text)}; }
Refusal unauthorized(std::string_view text) { return {401, std::string(text)}; }
Refusal forbidden(std::string_view text) { return {403, std::string(text)}; }
Refusal not_found(std::string_view text) { return {404, std::string(text)}; }
Refusal conflict(std::string_view text) { return {409, std::string(text)}; }

Refusal unprocessable(Json field_errors, std::string_view text) {
  // Any non-object, null included, becomes {}, so a 422 always carries an object of field errors.
  if (!field_errors.is_object()) field_errors = Json::object();
  return {422, std::string(text), std::move(field_errors)};
}

Refusal too_many_requests(std::chrono::seconds retry_after, std::string_view text) {
  Refusal refusal(429, std::string(text));
  refusal.with_retry_after(retry_after);
  return refusal;
}

Refusal internal_error() { return {500, std::string(texts::kInternal)}; }

}  // namespace tobaro::domain
