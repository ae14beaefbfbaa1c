#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "http/headers.hpp"
#include "http/json.hpp"

namespace tobaro::domain {
class Refusal;
}  // namespace tobaro::domain

namespace tobaro::http {

using ApiError = domain::Refusal;

inline constexpr std::string_view kJsonContentType = "application/json";
// The wait sent with a 429 whose cause did not say how long it lasts.
inline constexpr std::chrono::seconds kDefaultRetryAfter{60};

// One HTTP answer as handlers build it; the server adds the transport headers.
struct Response {
  int status = 200;
  Headers headers;
  std::string body;

  static Response json(int status, const Json& value);
  static Response json(const Json& value) { return json(200, value); }
  // JSON text already written (by a JsonWriter, for large lists).
  static Response json_text(int status, std::string text);
  static Response no_content();
  static Response error(const ApiError& error);
};

}  // namespace tobaro::http
