/*
 * Parses request bodies after a cheap depth scan, so deeply nested input is refused before the
 * parser builds anything.
 */
#include "http/json.hpp"

#include "http/errors.hpp"

namespace tobaro::http {

std::size_t json_nesting_depth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        deepest = std::max(deepest, ++depth);
        break;
      case ']':
      case '}':
        // Stray closers never take the depth below zero, so "]]{" still measures 1.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

Json parse_json_body(std::string_view body) {
  // A body of only blanks, or none at all, is read as {}.
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return Json::object();
  if (json_nesting_depth(body) > kMaxJsonDepth) {
    throw bad_request("Le corps de la requête JSON est trop profondément imbriqué.");
  }
  // With exceptions off, the parser signals a syntax error by a discarded value instead of
  // throwing.
  Json value = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) {
    throw bad_request("Le corps de la requête n'est pas un JSON valide.");
  }
  return value;
}

}  // namespace tobaro::http
