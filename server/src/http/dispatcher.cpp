/*
 * Routes each request to one producer and always returns an answer. handle() picks preflight, API
 * router, public files or the built interface by path; refusals thrown anywhere become their
 * status and other exceptions a logged bare 500. Answers from handle() and refuse() both pass
 * through finish(), which adds CORS headers and no-store caching.
 */
#include "http/dispatcher.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace tobaro::http {
namespace {

bool is_api_path(std::string_view path) { return path == "/api" || path.starts_with("/api/"); }

constexpr std::string_view kPublicPrefix = "/storage";

bool is_public_path(std::string_view path) {
  // Matches "/storage" itself or paths below it, not "/storagex".
  return path == kPublicPrefix || path.starts_with("/storage/");
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += separator;
    out += item;
  }
  return out;
}

}  // namespace

Response internal_error_response() {
  // Built by hand so that it cannot fail the way the handler just did.
  Response response;
  response.status = 500;
  response.headers.set("Content-Type", std::string(kJsonContentType));
  response.body =
      R"({"error":"Erreur interne du serveur.","message":"Erreur interne du serveur."})";
  return response;
}

Dispatcher::Dispatcher(Router router, CorsPolicy cors, std::optional<StaticFiles> web_root,
                       AccessGuard guard, PublicFiles public_files)
    : router_(std::move(router)),
      cors_(std::move(cors)),
      web_root_(std::move(web_root)),
      guard_(std::move(guard)),
      public_files_(std::move(public_files)) {}

Response Dispatcher::handle(Request& request) const noexcept {
  Response response;
  try {
    // OPTIONS is answered before any path or access check, so a preflight never reaches the guard.
    if (request.method == "OPTIONS") {
      response = cors_.preflight(request);
    } else if (request.target.empty() || request.target.front() != '/') {
      // A target not starting with '/' (an absolute URL or "*") is refused with 400 before any
      // routing.
      response = Response::error(bad_request());
    } else if (is_api_path(request.path)) {
      response = dispatch_api(request);
    } else if (public_files_ && is_public_path(request.path)) {
      // The handler gets the path after the prefix: "/storage/a.png" gives "/a.png", "/storage"
      // gives an empty path.
      response =
          public_files_(request, std::string_view(request.path).substr(kPublicPrefix.size()));
    } else if (web_root_) {
      response = web_root_->serve(request);
    } else {
      response = Response::error(not_found());
    }
  } catch (const ApiError& error) {
    response = Response::error(error);
  } catch (const std::exception& error) {
    spdlog::error("Erreur non gérée sur {} {} : {}", request.method, request.path, error.what());
    response = internal_error_response();
  } catch (...) {
    spdlog::error("Erreur non gérée sur {} {} : exception inconnue", request.method, request.path);
    response = internal_error_response();
  }
  finish(request, response);
  return response;
}

Response Dispatcher::refuse(const Request& request, const ApiError& error) const noexcept {
  Response response;
  try {
    response = Response::error(error);
  } catch (...) {
    response = internal_error_response();
  }
  finish(request, response);
  return response;
}

Response Dispatcher::dispatch_api(Request& request) const {
  RouteMatch match = router_.match(request.method, request.segments);
  if (!match.route) {
    // No method matched the path at all gives 404; otherwise the path exists under other methods,
    // and 405 lists them in Allow.
    if (match.allowed_methods.empty()) throw not_found();
    Response response = Response::error(method_not_allowed());
    response.headers.set("Allow", join(match.allowed_methods, ", "));
    return response;
  }
  request.params = std::move(match.params);
  request.route_pattern = match.route->pattern;
  // Params and pattern are set before the guard runs, so both it and the handler see them; a guard
  // refusal throws before the handler and handle() turns it into its status.
  if (!match.route->access.is_public) guard_(request, match.route->access);
  return match.route->handler(request);
}

void Dispatcher::finish(const Request& request, Response& response) const noexcept {
  try {
    cors_.decorate(request, response);
    // Answers that may be kept (stored pictures) say so themselves; nothing else may.
    if (!response.headers.get("Cache-Control")) response.headers.set("Cache-Control", "no-store");
  } catch (...) {
    // Only allocation can fail here; the answer goes out without the extra headers.
  }
}

}  // namespace tobaro::http
