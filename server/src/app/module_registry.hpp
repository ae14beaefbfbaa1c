#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "db/database.hpp"
#include "http/router.hpp"
#include "modules/auth/guard.hpp"
#include "modules/catalog/picture_store.hpp"

namespace tobaro::app {

// What domain modules receive when they register their routes.
struct ModuleContext {
  db::Database& db;
  std::string version;
  std::shared_ptr<auth::AuthService> auth;
  // Product pictures, and the base of their addresses.
  std::shared_ptr<const catalog::PictureStore> pictures;
};

// Every module's routes, under the rules of the access table. Throws std::logic_error when a
// route and the table disagree.
http::Router build_router(const ModuleContext& context, bool diagnostic_routes);

}  // namespace tobaro::app
