/*
 * Hands handlers to the Router only through rows of one access table. used_ runs parallel to
 * rules_ by index, so a route added twice, a handler without a row and a row left unserved are all
 * caught at start.
 */
#include "http/route_registry.hpp"

#include <stdexcept>

namespace tobaro::http {

RouteRegistry::RouteRegistry(Router& router, std::vector<AccessRule> rules)
    : router_(router), rules_(std::move(rules)), used_(rules_.size(), false) {}

void RouteRegistry::add(const std::string& method, const std::string& pattern, Handler handler) {
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    // Rows match by exact text, so "/a/{id}" and "/a/{x}" count as different rows.
    if (rules_[i].method == method && rules_[i].pattern == pattern) {
      if (used_[i]) throw std::logic_error("route déclarée deux fois : " + method + " " + pattern);
      used_[i] = true;
      router_.add(method, pattern, rules_[i].access, std::move(handler));
      return;
    }
  }
  throw std::logic_error("route absente de la table des accès : " + method + " " + pattern);
}

void RouteRegistry::check_complete() const {
  std::string missing;
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    if (!used_[i]) missing += " " + rules_[i].method + " " + rules_[i].pattern;
  }
  // Call once every module has registered; the message lists all unserved rows together.
  if (!missing.empty()) throw std::logic_error("routes de la table sans traitement :" + missing);
}

}  // namespace tobaro::http
