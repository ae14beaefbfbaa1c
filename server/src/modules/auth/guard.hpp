#pragma once

#include <memory>

#include "http/access.hpp"
#include "modules/auth/service.hpp"

namespace tobaro::auth {

// The guard the dispatcher runs before every route that is not public: reads the bearer token
// and the shop the request names, applies the route's rules and fills `request.auth` and
// `request.boutique_id`.
http::AccessGuard make_access_guard(std::shared_ptr<AuthService> service);

}  // namespace tobaro::auth
