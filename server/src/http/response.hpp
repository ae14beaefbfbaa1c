#pragma once

#include <chrono>
#include <memory>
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

// A body sent while it is produced, for answers too large to hold in memory (a database
// dump). The server pulls one part at a time on a worker thread and asks for the next only
// once the previous one has gone to the socket, so a slow client slows the producer down
// instead of making the answer pile up in memory.
class BodyStream {
 public:
  virtual ~BodyStream() = default;
  // Appends the next part to `out` (which may stay empty) and answers false once the body is
  // complete. Calls never overlap. Anything thrown ends the connection without the closing
  // chunk, so the client sees a cut answer instead of a short one it could take for whole.
  virtual bool next(std::string& out) = 0;
};

// One HTTP answer as handlers build it; the server adds the transport headers.
struct Response {
  int status = 200;
  Headers headers;
  std::string body;
  // When set, the body is this stream (chunked), not `body`.
  std::shared_ptr<BodyStream> stream;

  static Response json(int status, const Json& value);
  static Response json(const Json& value) { return json(200, value); }
  // JSON text already written (by a JsonWriter, for large lists).
  static Response json_text(int status, std::string text);
  static Response no_content();
  static Response streamed(std::string content_type, std::shared_ptr<BodyStream> stream);
  static Response error(const ApiError& error);
};

}  // namespace tobaro::http
