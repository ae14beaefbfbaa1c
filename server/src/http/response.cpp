/*
 * Builds the common Response shapes: JSON from a value or from text already written, an empty 204,
 * a streamed body, and an error turned into its JSON body.
 */
#include "http/response.hpp"

#include <algorithm>
#include <cstdint>

#include "http/errors.hpp"

namespace tobaro::http {

Response Response::json(int status, const Json& value) {
  Response response;
  response.status = status;
  response.headers.set("Content-Type", std::string(kJsonContentType));
  response.body = dump_json(value);
  return response;
}

Response Response::json_text(int status, std::string text) {
  Response response;
  response.status = status;
  response.headers.set("Content-Type", std::string(kJsonContentType));
  response.body = std::move(text);
  return response;
}

// No Content-Type is set, since a 204 carries no body.
Response Response::no_content() {
  Response response;
  response.status = 204;
  return response;
}

// The status stays 200 and the body stays empty; the server sends the stream instead.
Response Response::streamed(std::string content_type, std::shared_ptr<BodyStream> stream) {
  Response response;
  response.headers.set("Content-Type", std::move(content_type));
  response.stream = std::move(stream);
  return response;
}

Response Response::error(const ApiError& error) {
  Response response = json(error.status(), error_body(error.text(), error.field_errors()));
  if (error.status() == 429) {
    // Whole seconds, at least one: "0" would invite an immediate retry into the same refusal.
    const auto wait = error.retry_after().value_or(kDefaultRetryAfter);
    response.headers.set("Retry-After", std::to_string(std::max<std::int64_t>(1, wait.count())));
  }
  return response;
}

}  // namespace tobaro::http
