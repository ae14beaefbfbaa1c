/*
 * Checks the asset table and builds the configuration and permissions into an application context.
 * It also runs that build on a large-stack thread and turns any failure into the end of the
 * process.
 */
#include "lib/app/app_context.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "lib/base/large_stack_thread.h"

namespace tobaro {

result<AppContext> build_app_context(Edition edition, const AssetTable& assets) {
  // An invalid asset table stops the build before any configuration is made, so later lookups can
  // rely on sorted unique paths and a start page.
  if (auto valid = assets.validate(); !valid) return valid.error();
  AppConfig config = make_config(edition);
  PermissionSet permissions =
      default_permissions(config.window.label, config.identifier != kCloudIdentifier);
  return AppContext{std::move(config), std::move(permissions), assets};
}

AppContext build_context_or_exit(const std::function<result<AppContext>()>& build) {
  std::optional<result<AppContext>> built;
  auto started = run_with_stack(kContextStackBytes, [&] {
    try {
      // Exceptions are caught inside the thread body and turned into failed results, so `built` is
      // set whenever the body ran.
      built.emplace(build());
    } catch (const std::exception& e) {
      built.emplace(fail(e.what()));
    } catch (...) {
      built.emplace(fail("erreur inconnue"));
    }
  });
  // If the thread never started, `built` stays empty, so the process aborts before `built` is
  // dereferenced.
  if (!started) {
    std::fprintf(stderr, "Erreur fatale : contexte de l'application non construit (%s)\n",
                 started.error().message.c_str());
    std::abort();
  }
  if (!built->ok()) {
    std::fprintf(stderr, "Erreur : contexte de l'application invalide : %s\n",
                 built->error().message.c_str());
    std::fflush(stderr);
    std::exit(kContextFailureExitStatus);
  }
  return std::move(built->value());
}

}  // namespace tobaro
