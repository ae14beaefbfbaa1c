#pragma once

#include "http/router.hpp"

namespace tobaro::system {

// Routes that exercise the request pipeline end to end (JSON decoding, query decoding,
// handler failure, the access guard) without any business module. Registered only with the
// hidden --diagnostic-routes option, which the integration tests use.
void register_diagnostic_routes(http::Router& router);

}  // namespace tobaro::system
