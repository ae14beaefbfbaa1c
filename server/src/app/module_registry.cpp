#include "app/module_registry.hpp"

#include <memory>

#include "modules/system/diagnostic_routes.hpp"
#include "modules/system/routes.hpp"

namespace tobaro::app {

http::Router build_router(const ModuleContext& context, bool diagnostic_routes) {
  http::Router router;
  system::register_routes(router, std::make_shared<system::SystemService>(context.version));
  if (diagnostic_routes) system::register_diagnostic_routes(router);
  return router;
}

}  // namespace tobaro::app
