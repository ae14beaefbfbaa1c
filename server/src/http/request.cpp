/*
 * Builds the Request that handlers see from raw parts, and reads route parameters and the JSON
 * body on demand. params is filled by the dispatcher after routing, so param and id_param see
 * values only from then on.
 */
#include "http/request.hpp"

#include <charconv>

#include "http/errors.hpp"

namespace tobaro::http {

Request Request::make(std::string method, std::string target, Headers headers, std::string body) {
  Request request;
  request.method = std::move(method);
  request.target = std::move(target);
  // Splits request.target rather than the moved-from argument, so path and query view live text.
  const auto [path, query] = split_target(request.target);
  request.path = std::string(path);
  request.segments = split_path(path);
  request.query = QueryParams::parse(query);
  request.headers = std::move(headers);
  request.body = std::move(body);
  return request;
}

std::string_view Request::param(std::string_view name) const {
  for (const auto& [key, value] : params) {
    if (key == name) return value;
  }
  return {};
}

std::int64_t Request::id_param(std::string_view name) const {
  const std::string_view text = param(name);
  std::int64_t id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  // "", "0", "-3", "12a" and values beyond int64 all give 404.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || id <= 0) {
    throw not_found();
  }
  return id;
}

const Json& Request::json() {
  // The body is parsed once and cached. A parse failure throws before the assignment, so a later
  // call parses again.
  if (!json_) json_ = parse_json_body(body);
  return *json_;
}

}  // namespace tobaro::http
