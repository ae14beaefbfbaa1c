#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/request.hpp"
#include "http/response.hpp"

namespace tobaro::http {

// Cross-origin rules. The interface always runs on another origin than the service (the
// desktop host's own scheme, or the development server), so a missing
// Access-Control-Allow-Origin on any answer, errors included, makes the browser hide the answer
// and the interface believe the service is offline.
class CorsPolicy {
 public:
  static constexpr std::string_view kAllowMethods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";
  static constexpr std::string_view kAllowHeaders =
      "Authorization, Content-Type, Accept, X-Boutique-Id, X-Platform";
  static constexpr int kMaxAgeSeconds = 7200;

  explicit CorsPolicy(std::vector<std::string> allowed_origins);

  // The desktop host's page origin, the service's own address and the interface's
  // development server.
  static std::vector<std::string> default_origins(std::uint16_t port);

  // "http://10.0.0.5:8001" for "http://10.0.0.5:8001/images/": the origin a browser sends
  // for a page served from that address; nothing when the text is not an http(s) address.
  static std::optional<std::string> origin_of(std::string_view url);

  bool allows(std::string_view origin) const;

  // The answer to an OPTIONS request, on any path.
  Response preflight(const Request& request) const;

  // Adds the headers every answer carries.
  void decorate(const Request& request, Response& response) const;

  const std::vector<std::string>& allowed_origins() const { return origins_; }

 private:
  std::vector<std::string> origins_;
};

}  // namespace tobaro::http
