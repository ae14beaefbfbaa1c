/*
 * Decides which browser origins may read the service's answers: the policy keeps a normalised,
 * duplicate-free list of origins, answers OPTIONS preflights with fixed methods, headers and cache
 * age, and decorate() adds Allow-Origin only when the request's Origin matches a listed entry
 * exactly.
 */
#include "http/cors.hpp"

#include <algorithm>

namespace tobaro::http {
namespace {

// Browsers send origins without a trailing slash; configuration may carry one.
std::string normalise_origin(std::string origin) {
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  return origin;
}

}  // namespace

CorsPolicy::CorsPolicy(std::vector<std::string> allowed_origins) {
  for (auto& origin : allowed_origins) {
    std::string normalised = normalise_origin(std::move(origin));
    // Entries left empty (such as "/") are dropped and repeats kept once, so allows() compares
    // against a short exact list.
    if (!normalised.empty() &&
        std::find(origins_.begin(), origins_.end(), normalised) == origins_.end()) {
      origins_.push_back(std::move(normalised));
    }
  }
}

std::vector<std::string> CorsPolicy::default_origins(std::uint16_t port) {
  const std::string p = std::to_string(port);
  return {"tobaro://localhost", "http://127.0.0.1:" + p, "http://localhost:" + p,
          "http://localhost:4200"};
}

std::optional<std::string> CorsPolicy::origin_of(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  const std::string_view scheme = url.substr(0, scheme_end);
  if (scheme != "http" && scheme != "https") return std::nullopt;
  const auto host_start = scheme_end + 3;
  const auto path_start = url.find_first_of("/?#", host_start);
  const std::string_view origin = url.substr(0, path_start);
  if (origin.size() == host_start) return std::nullopt;
  return std::string(origin);
}

bool CorsPolicy::allows(std::string_view origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

Response CorsPolicy::preflight(const Request& request) const {
  Response response = Response::no_content();
  response.headers.set("Access-Control-Allow-Methods", std::string(kAllowMethods));
  response.headers.set("Access-Control-Allow-Headers", std::string(kAllowHeaders));
  response.headers.set("Access-Control-Max-Age", std::to_string(kMaxAgeSeconds));
  const auto private_network = request.header("Access-Control-Request-Private-Network");
  // The private-network permission is granted only when the browser asks for it; the value
  // compares without case.
  if (private_network && iequals(*private_network, "true")) {
    response.headers.set("Access-Control-Allow-Private-Network", "true");
  }
  return response;
}

void CorsPolicy::decorate(const Request& request, Response& response) const {
  const auto origin = request.header("Origin");
  if (origin && allows(*origin)) {
    response.headers.set("Access-Control-Allow-Origin", std::string(*origin));
    // Read by the interface to know when a refused login may be tried again.
    response.headers.set("Access-Control-Expose-Headers", "Retry-After");
  }
  // Vary is set on every answer, allowed or not, so caches key the answer on the Origin it was
  // made for.
  response.headers.set("Vary", "Origin");
}

}  // namespace tobaro::http
