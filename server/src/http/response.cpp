#include "http/response.hpp"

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

Response Response::no_content() {
  Response response;
  response.status = 204;
  return response;
}

Response Response::error(const ApiError& error) {
  return json(error.status(), error_body(error.text(), error.field_errors()));
}

}  // namespace tobaro::http
