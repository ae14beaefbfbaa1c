#pragma once

#include <memory>

#include "http/router.hpp"
#include "modules/system/service.hpp"

namespace tobaro::system {

void register_routes(http::Router& router, std::shared_ptr<const SystemService> service);

}  // namespace tobaro::system
