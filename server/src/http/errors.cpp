#include "http/errors.hpp"

#include <fmt/format.h>

namespace tobaro::http {

ApiError::ApiError(int status, std::string text, Json field_errors)
    : std::runtime_error(text),
      status_(status),
      text_(std::move(text)),
      field_errors_(std::move(field_errors)) {}

Json error_body(std::string_view text, const Json& field_errors) {
  Json body = Json::object();
  body["error"] = text;
  body["message"] = text;
  if (!field_errors.is_null()) body["errors"] = field_errors;
  return body;
}

ApiError bad_request(std::string_view text) { return {400, std::string(text)}; }
ApiError unauthorized(std::string_view text) { return {401, std::string(text)}; }
ApiError forbidden(std::string_view text) { return {403, std::string(text)}; }
ApiError not_found(std::string_view text) { return {404, std::string(text)}; }
ApiError method_not_allowed(std::string_view text) { return {405, std::string(text)}; }
ApiError conflict(std::string_view text) { return {409, std::string(text)}; }

ApiError payload_too_large(std::size_t limit_bytes) {
  const std::size_t mib = 1024 * 1024;
  const std::string size = limit_bytes % mib == 0 ? fmt::format("{} Mio", limit_bytes / mib)
                                                  : fmt::format("{} octets", limit_bytes);
  return {413,
          fmt::format("Le corps de la requête dépasse la taille maximale autorisée ({}).", size)};
}

ApiError unprocessable(Json field_errors, std::string_view text) {
  if (!field_errors.is_object()) field_errors = Json::object();
  return {422, std::string(text), std::move(field_errors)};
}

ApiError too_many_requests(std::chrono::seconds retry_after, std::string_view text) {
  ApiError error(429, std::string(text));
  error.with_retry_after(retry_after);
  return error;
}
ApiError internal_error() { return {500, std::string(texts::kInternal)}; }

}  // namespace tobaro::http
