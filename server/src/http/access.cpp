/*
 * Provides the guard that refuses every non-public route with 401.
 */
#include "http/access.hpp"

#include "http/errors.hpp"

namespace tobaro::http {

void deny_all_guard(Request&, const RouteAccess&) { throw unauthorized(); }

}  // namespace tobaro::http
