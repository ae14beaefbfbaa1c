#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "http/access.hpp"
#include "http/cors.hpp"
#include "http/errors.hpp"
#include "http/request.hpp"
#include "http/response.hpp"
#include "http/router.hpp"
#include "http/static_files.hpp"

namespace tobaro::http {

// The answer for a path under /storage, given the rest of the path after "/storage".
using PublicFiles = std::function<Response(const Request&, std::string_view)>;

// Turns one request into one answer: CORS preflight, then the API router (with the access
// guard) for paths under /api, the public files under /storage, then the built interface for
// every other path. Never throws:
// expected refusals become their status, anything else a bare 500.
class Dispatcher {
 public:
  // `public_files`, when given, answers under /storage (uploaded pictures).
  Dispatcher(Router router, CorsPolicy cors, std::optional<StaticFiles> web_root,
             AccessGuard guard = deny_all_guard, PublicFiles public_files = {});

  Response handle(Request& request) const noexcept;

  // For refusals decided before a handler runs (oversized body, unreadable request): the
  // answer still carries the headers every answer carries.
  Response refuse(const Request& request, const ApiError& error) const noexcept;

  const Router& router() const { return router_; }
  const CorsPolicy& cors() const { return cors_; }

 private:
  Response dispatch_api(Request& request) const;
  void finish(const Request& request, Response& response) const noexcept;

  Router router_;
  CorsPolicy cors_;
  std::optional<StaticFiles> web_root_;
  AccessGuard guard_;
  PublicFiles public_files_;
};

// A bare 500 with no detail of what failed.
Response internal_error_response();

}  // namespace tobaro::http
