#pragma once

#include <string>
#include <vector>

#include "http/access.hpp"
#include "http/router.hpp"

namespace tobaro::http {

// One row of the access table: which roles, permission and shop scope a route needs.
struct AccessRule {
  std::string method;
  std::string pattern;
  RouteAccess access;
};

// Lets modules register handlers while the access rules come from one table. A handler
// without a row, or a row without a handler, is a programming mistake that stops the service
// at start (std::logic_error), never a route that is silently open or silently missing.
class RouteRegistry {
 public:
  RouteRegistry(Router& router, std::vector<AccessRule> rules);

  void add(const std::string& method, const std::string& pattern, Handler handler);
  void get(const std::string& pattern, Handler handler) { add("GET", pattern, std::move(handler)); }
  void post(const std::string& pattern, Handler handler) {
    add("POST", pattern, std::move(handler));
  }
  void put(const std::string& pattern, Handler handler) { add("PUT", pattern, std::move(handler)); }
  void patch(const std::string& pattern, Handler handler) {
    add("PATCH", pattern, std::move(handler));
  }
  void del(const std::string& pattern, Handler handler) {
    add("DELETE", pattern, std::move(handler));
  }

  // Throws std::logic_error naming every row that no module served.
  void check_complete() const;

 private:
  Router& router_;
  std::vector<AccessRule> rules_;
  std::vector<bool> used_;
};

}  // namespace tobaro::http
