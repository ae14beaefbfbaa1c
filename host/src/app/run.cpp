/*
 * Starts the program in two modes. run builds the application context and an App with the platform
 * engine, then runs until the loop ends and exits with its status. run_network_share_switch
 * applies the network-share switch for this edition without a window.
 */
#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "lib/app/app.h"
#include "lib/app/app_context.h"
#include "lib/app/app_setup.h"
#include "lib/backend/network_share.h"
#include "lib/config/app_config.h"
#include "lib/config/app_paths.h"
#include "lib/window/platform_engine.h"

namespace tobaro::generated {
AssetTable tobaro_web_assets();  // generated from the built interface
}

namespace tobaro {

namespace {

// std::exit does not unwind the stack, so local objects are not destroyed.
[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "Erreur fatale : %s\n", message.c_str());
  std::exit(EXIT_FAILURE);
}

}  // namespace

// The cloud edition returns 2. When the data directory can't be resolved, data_dir stays empty and
// apply_network_share_switch decides what to do.
int run_network_share_switch(const char* argument) {
  const AppConfig config = make_config(built_edition());
  if (config.identifier == kCloudIdentifier) {
    std::cerr << "Cette édition n'a pas de service local à partager.\n";
    return 2;
  }
  std::optional<std::filesystem::path> data_dir;
  if (auto resolved = resolve_data_dir(current_os(), process_environment(), config.identifier)) {
    data_dir = resolved.value();
  }
  return apply_network_share_switch(argument, data_dir, std::cout, std::cerr);
}

void run() {
  AppContext context = build_context_or_exit(
      [] { return build_app_context(built_edition(), generated::tobaro_web_assets()); });

  // Developer extras are on only in builds without NDEBUG.
  auto app = AppBuilder()
                 .setup(&setup_application)
                 .engine_factory(&create_platform_engine)
#ifndef NDEBUG
                 .developer_extras(true)
#endif
                 .build(std::move(context));
  if (!app) fatal("l'application n'a pas pu être construite : " + app.error().message);

  auto status = app.value()->run(&on_run_event);
  if (!status) fatal("démarrage interrompu : " + status.error().message);
  // Destroys the App, and with it the engine, before std::exit, which would not run its
  // destructor.
  app.value().reset();
  std::exit(status.value());
}

}  // namespace tobaro
