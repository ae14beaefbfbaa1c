/*
 * Declares the hook that adds the backup stats and download routes.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/backup/service.hpp"

namespace tobaro::backup {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<BackupService> service);

}  // namespace tobaro::backup
