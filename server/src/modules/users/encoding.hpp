#pragma once

#include "http/access.hpp"
#include "http/json.hpp"
#include "modules/users/repository.hpp"

namespace tobaro::users {

// The four permission keys as booleans, as the caller effectively holds them (all four for the
// owner).
http::Json permissions_json(http::Role role, const std::vector<http::Permission>& granted);

// A user as answers show it; never the password hash.
http::Json to_json(const User& user);

}  // namespace tobaro::users
