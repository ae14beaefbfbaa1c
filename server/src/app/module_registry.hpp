#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "db/database.hpp"
#include "http/router.hpp"
#include "modules/auth/guard.hpp"

namespace tobaro::app {

// What domain modules receive when they register their routes.
struct ModuleContext {
  db::Database& db;
  std::string version;
  std::shared_ptr<auth::AuthService> auth;
  // Files the service hands out by address (product pictures), and the base of their
  // addresses, e.g. "http://127.0.0.1:8001".
  std::filesystem::path public_storage;
  std::string public_base;
};

// Every module's routes, under the rules of the access table. Throws std::logic_error when a
// route and the table disagree.
http::Router build_router(const ModuleContext& context, bool diagnostic_routes);

}  // namespace tobaro::app
