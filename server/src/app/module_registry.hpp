#pragma once

#include <string>

#include "db/database.hpp"
#include "http/router.hpp"

namespace tobaro::app {

// What domain modules receive when they register their routes.
struct ModuleContext {
  db::Database& db;
  std::string version;
};

// Every module's routes. Each module owns its part of the table, access rules included.
http::Router build_router(const ModuleContext& context, bool diagnostic_routes);

}  // namespace tobaro::app
