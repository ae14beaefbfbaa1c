/*
 * Matches decoded path segments against route patterns compiled into literal and parameter
 * segments. add refuses a second route with the same method and shape. match scans every entry,
 * prefers literals over parameters from the left, lets HEAD fall back to GET, and reports the
 * allowed methods when only the method is wrong. match hands out pointers into entries_, which a
 * later add may reallocate.
 */
#include "http/router.hpp"

#include <algorithm>
#include <stdexcept>

namespace tobaro::http {
namespace {

bool valid_param_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

void add_unique(std::vector<std::string>& list, std::string_view value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.emplace_back(value);
}

}  // namespace

// "/shops/{id}/items" compiles to literal "shops", parameter "id" and literal "items"; "/"
// compiles to no segments.
std::vector<Router::Segment> Router::compile(std::string_view pattern) {
  if (pattern.empty() || pattern.front() != '/') {
    throw std::logic_error("motif de route invalide : " + std::string(pattern));
  }
  std::vector<Segment> segments;
  std::vector<std::string_view> names;
  std::string_view rest = pattern.substr(1);
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view text = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    // Refuses "//" and a trailing slash, which would leave an empty segment.
    if (text.empty()) throw std::logic_error("segment vide dans la route " + std::string(pattern));
    if (text.front() == '{') {
      const std::string_view name = text.substr(1, text.size() - 2);
      if (text.back() != '}' || !valid_param_name(name) ||
          std::find(names.begin(), names.end(), name) != names.end()) {
        throw std::logic_error("paramètre invalide dans la route " + std::string(pattern));
      }
      names.push_back(name);
      segments.push_back({std::string(name), true});
    } else {
      if (text.find_first_of("{}") != std::string_view::npos) {
        throw std::logic_error("accolade isolée dans la route " + std::string(pattern));
      }
      segments.push_back({std::string(text), false});
    }
  }
  return segments;
}

void Router::add(std::string method, std::string pattern, RouteAccess access, Handler handler) {
  std::vector<Segment> segments = compile(pattern);
  for (const Entry& other : entries_) {
    // Shapes compare by length and by literal text at the same positions, whatever the parameter
    // names: "/a/{id}" and "/a/{x}" clash.
    if (other.route.method != method || other.segments.size() != segments.size()) continue;
    const bool same_shape = std::equal(
        segments.begin(), segments.end(), other.segments.begin(), [](const auto& a, const auto& b) {
          return a.is_param == b.is_param && (a.is_param || a.text == b.text);
        });
    if (same_shape) throw std::logic_error("route déclarée deux fois : " + method + " " + pattern);
  }
  entries_.push_back(
      Entry{Route{std::move(method), std::move(pattern), std::move(access), std::move(handler)},
            std::move(segments)});
}

bool Router::matches(const Entry& entry, const std::vector<std::string>& segments) {
  if (entry.segments.size() != segments.size()) return false;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& s = entry.segments[i];
    // A parameter accepts any non-empty segment; a literal must equal the decoded segment exactly.
    if (s.is_param ? segments[i].empty() : s.text != segments[i]) return false;
  }
  return true;
}

// Both entries matched the same segments, so their lengths agree. The first position where one
// holds a literal and the other a parameter decides: "/a/new" outranks "/a/{id}". Otherwise the
// earlier entry is kept.
bool Router::outranks(const Entry& a, const Entry& b) {
  for (std::size_t i = 0; i < a.segments.size(); ++i) {
    if (a.segments[i].is_param != b.segments[i].is_param) return !a.segments[i].is_param;
  }
  return false;
}

RouteMatch Router::match(std::string_view method, const std::vector<std::string>& segments) const {
  const Entry* best = nullptr;
  const Entry* best_get = nullptr;  // for HEAD without its own route
  std::vector<std::string> allowed;
  for (const Entry& entry : entries_) {
    if (!matches(entry, segments)) continue;
    // Methods are gathered from every entry matching the path, whatever the request method.
    add_unique(allowed, entry.route.method);
    if (entry.route.method == method) {
      if (!best || outranks(entry, *best)) best = &entry;
    } else if (method == "HEAD" && entry.route.method == "GET") {
      if (!best_get || outranks(entry, *best_get)) best_get = &entry;
    }
  }
  // HEAD uses a GET route only when no HEAD route matched.
  if (!best) best = best_get;

  RouteMatch result;
  if (best) {
    result.route = &best->route;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      if (best->segments[i].is_param)
        result.params.emplace_back(best->segments[i].text, segments[i]);
    }
  } else if (!allowed.empty()) {
    if (std::find(allowed.begin(), allowed.end(), "GET") != allowed.end())
      add_unique(allowed, "HEAD");
    add_unique(allowed, "OPTIONS");
    result.allowed_methods = std::move(allowed);
  }
  return result;
}

std::vector<const Route*> Router::routes() const {
  std::vector<const Route*> list;
  for (const Entry& entry : entries_) list.push_back(&entry.route);
  return list;
}

}  // namespace tobaro::http
