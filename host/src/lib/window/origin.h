#pragma once

#include <string_view>

namespace tobaro {

// True when `uri` is `origin` itself or a path under it; "tobaro://localhost"
// does not cover "tobaro://localhost.example/".
inline bool is_under_origin(std::string_view uri, std::string_view origin) {
  if (origin.empty() || !uri.starts_with(origin)) return false;
  std::string_view rest = uri.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace tobaro
