#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "http/access.hpp"
#include "http/request.hpp"
#include "http/response.hpp"

namespace tobaro::http {

using Handler = std::function<Response(Request&)>;

struct Route {
  std::string method;
  std::string pattern;  // e.g. "/api/anneeVente/{id}/toggle-status"
  RouteAccess access;
  Handler handler;
};

struct RouteMatch {
  const Route* route = nullptr;  // the route to run, if any
  PathParams params;
  // Methods the path answers to when `route` is null: empty means an unknown path (404),
  // otherwise the path is known under other methods (405).
  std::vector<std::string> allowed_methods;
};

// Method + path pattern table. A `{name}` segment matches exactly one non-empty segment.
// Where several patterns match, a literal segment beats a parameter at the first place they
// differ, so "/produits/corbeille" wins over "/produits/{id}".
class Router {
 public:
  // Throws std::logic_error for a malformed pattern or a route declared twice: both are
  // programming mistakes that must stop the service at start, not surface per request.
  void add(std::string method, std::string pattern, RouteAccess access, Handler handler);

  void get(std::string pattern, RouteAccess access, Handler handler) {
    add("GET", std::move(pattern), std::move(access), std::move(handler));
  }
  void post(std::string pattern, RouteAccess access, Handler handler) {
    add("POST", std::move(pattern), std::move(access), std::move(handler));
  }
  void put(std::string pattern, RouteAccess access, Handler handler) {
    add("PUT", std::move(pattern), std::move(access), std::move(handler));
  }
  void patch(std::string pattern, RouteAccess access, Handler handler) {
    add("PATCH", std::move(pattern), std::move(access), std::move(handler));
  }
  void del(std::string pattern, RouteAccess access, Handler handler) {
    add("DELETE", std::move(pattern), std::move(access), std::move(handler));
  }

  // HEAD falls back to the GET route of the same path.
  RouteMatch match(std::string_view method, const std::vector<std::string>& segments) const;

  std::vector<const Route*> routes() const;

 private:
  struct Segment {
    std::string text;  // literal text, or the parameter name
    bool is_param = false;
  };
  struct Entry {
    Route route;
    std::vector<Segment> segments;
  };

  static std::vector<Segment> compile(std::string_view pattern);
  static bool matches(const Entry& entry, const std::vector<std::string>& segments);
  static bool outranks(const Entry& a, const Entry& b);

  std::deque<Entry> entries_;  // deque: RouteMatch keeps pointers into it
};

}  // namespace tobaro::http
