#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/access.hpp"
#include "http/headers.hpp"
#include "http/json.hpp"
#include "http/url.hpp"

namespace tobaro::http {

using PathParams = std::vector<std::pair<std::string, std::string>>;

// One HTTP request as handlers see it, independent of the network library.
struct Request {
  std::string method;                 // as received, e.g. "GET"
  std::string target;                 // raw request target, path and query
  std::string path;                   // raw path, still percent-encoded
  std::vector<std::string> segments;  // decoded path segments
  QueryParams query;
  Headers headers;
  std::string body;

  // The TCP peer, as the server saw it (never taken from a header). Empty in unit tests.
  std::string remote_address;
  bool from_loopback = false;

  // Set by the dispatcher once the route is known.
  PathParams params;
  std::string_view route_pattern;

  // Set by the access guard on routes that are not public.
  std::optional<AuthContext> auth;
  std::optional<std::int64_t> boutique_id;

  static Request make(std::string method, std::string target, Headers headers = {},
                      std::string body = {});

  std::optional<std::string_view> header(std::string_view name) const { return headers.get(name); }

  // A `{name}` segment of the route pattern; empty when the route has none.
  std::string_view param(std::string_view name) const;

  // A `{name}` segment that must be a record id: anything but a positive integer is 404,
  // as an id that names no record.
  std::int64_t id_param(std::string_view name) const;

  // The body decoded as JSON, parsed on first use (400 when malformed).
  const Json& json();

 private:
  std::optional<Json> json_;
};

}  // namespace tobaro::http
