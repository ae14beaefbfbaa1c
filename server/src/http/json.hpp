#pragma once

#include <string>
#include <string_view>

#include "domain/json.hpp"

namespace tobaro::http {

using domain::dump_json;
using domain::Json;

// Deepest nesting accepted in a request body. Real bodies stay under ten levels; the limit
// keeps a body made of millions of '[' from building a tree that exhausts memory.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Parses a request body. An empty body is an empty object (a POST without fields).
// Malformed JSON, invalid UTF-8 or excessive nesting throw ApiError 400 with a French text.
Json parse_json_body(std::string_view body);

// Depth of the deepest array/object, ignoring brackets inside strings.
std::size_t json_nesting_depth(std::string_view text);

}  // namespace tobaro::http
