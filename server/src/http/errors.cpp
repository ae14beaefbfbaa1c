/*
 * Turns refusals into the service's one error body and adds the 405 and 413 refusals.
 */
#include "http/errors.hpp"

#include <fmt/format.h>

namespace tobaro::http {

Json error_body(std::string_view text, const Json& field_errors) {
  Json body = Json::object();
  body["error"] = text;
  body["message"] = text;
  if (!field_errors.is_null()) body["errors"] = field_errors;
  return body;
}

ApiError method_not_allowed(std::string_view text) { return {405, std::string(text)}; }

ApiError payload_too_large(std::size_t limit_bytes) {
  const std::size_t mib = 1024 * 1024;
  // Whole mebibytes are named in Mio, anything else in bytes: 2097152 gives "2 Mio", 1500 gives
  // "1500 octets".
  const std::string size = limit_bytes % mib == 0 ? fmt::format("{} Mio", limit_bytes / mib)
                                                  : fmt::format("{} octets", limit_bytes);
  return {413,
          fmt::format("Le corps de la requête dépasse la taille maximale autorisée ({}).", size)};
}

}  // namespace tobaro::http
