#include "lib/window/link_routing.h"

#include <algorithm>
#include <cctype>

#include "lib/window/origin.h"

namespace tobaro {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The scheme in lower case, or empty when `url` has none (a relative or
// malformed address).
std::string scheme_of(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string_view scheme = url.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return {};
  for (char c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  }
  return lower(scheme);
}

// Scheme and host compare without case; the path keeps its own.
bool under(std::string_view url, std::string_view origin) {
  if (url.size() < origin.size()) return false;
  std::string head = lower(url.substr(0, origin.size()));
  std::string rest(url.substr(origin.size()));
  return is_under_origin(head + rest, lower(origin));
}

bool has_control_or_space(std::string_view url) {
  return std::any_of(url.begin(), url.end(),
                     [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

}  // namespace

LinkDestination route_link(std::string_view url, const LinkPolicy& policy) {
  // A window opened empty is one the page fills itself (document.write).
  if (url.empty() || lower(url) == "about:blank") return LinkDestination::in_app;
  // Addresses reach the opener as one argument; whitespace or control
  // characters mean something mangled it, and the desktop would guess.
  if (has_control_or_space(url)) return LinkDestination::refused;

  const std::string scheme = scheme_of(url);
  if (under(url, policy.app_origin)) return LinkDestination::in_app;
  for (const auto& origin : policy.service_origins) {
    if (under(url, origin)) return LinkDestination::in_app;
  }
  // Only our page's own objects: a blob address carries its maker's origin.
  if (scheme == "blob") {
    return under(url.substr(5), policy.app_origin) ? LinkDestination::in_app
                                                   : LinkDestination::refused;
  }
  if (scheme == "data") return LinkDestination::in_app;
  if (scheme == "http" || scheme == "https") {
    // "https:" alone or "https:/x" names no site.
    return url.substr(scheme.size()).starts_with("://") && url.size() > scheme.size() + 3
               ? LinkDestination::system_browser
               : LinkDestination::refused;
  }
  if (scheme == "mailto" || scheme == "tel") {
    return url.size() > scheme.size() + 1 ? LinkDestination::system_browser
                                          : LinkDestination::refused;
  }
  return LinkDestination::refused;
}

std::string_view describe(LinkDestination destination) {
  switch (destination) {
    case LinkDestination::in_app:
      return "dans l'application";
    case LinkDestination::system_browser:
      return "navigateur du système";
    case LinkDestination::refused:
      return "refusé";
  }
  return "refusé";
}

}  // namespace tobaro
