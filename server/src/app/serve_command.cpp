#include "app/serve_command.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <optional>

#include "app/logging.hpp"
#include "app/module_registry.hpp"
#include "app/seed.hpp"
#include "app/storage.hpp"
#include "app/version.hpp"
#include "db/database.hpp"
#include "db/schema.hpp"
#include "http/cors.hpp"
#include "http/dispatcher.hpp"
#include "http/server.hpp"
#include "http/static_files.hpp"
#include "modules/catalog/picture_files.hpp"
#include "modules/catalog/picture_store.hpp"

namespace tobaro::app {
namespace {

// Pictures are loaded by the webview from this address: the listening one, with a wildcard
// host replaced by the loopback name.
std::string default_public_url(const http::ListenAddress& bound) {
  std::string host = bound.host;
  if (host == "0.0.0.0" || host.empty()) host = "127.0.0.1";
  if (host == "::") host = "[::1]";
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  return fmt::format("http://{}:{}", host, bound.port);
}

}  // namespace

int run_serve(const ServeConfig& config) {
  setup_logging(config.log_level);

  std::optional<http::StaticFiles> web_root;
  try {
    if (config.web_root) web_root.emplace(*config.web_root);
  } catch (const std::exception& error) {
    fmt::print(stderr, "{}\n", error.what());
    return kExitUsage;
  }

  // Bound first: a port already taken is reported before the database is touched.
  std::optional<http::HttpServer> server;
  try {
    server.emplace(http::ServerOptions{.listen = config.listen,
                                       .worker_threads = config.worker_threads,
                                       .max_body_bytes = config.max_body_bytes,
                                       .trusted_proxies = config.trusted_proxies});
  } catch (const http::ListenError& error) {
    fmt::print(stderr, "{}\n", error.what());
    return kExitFailure;
  }

  try {
    ensure_storage_directory(config.storage.storage);
    db::Database database(db::DatabaseOptions{.path = config.storage.database.path,
                                              .postgres = config.storage.database.postgres,
                                              .readers = config.database_readers,
                                              .synchronous = config.storage.synchronous});
    const auto report = db::migrate(database, db::schema_migrations());
    spdlog::info("Base de données {} : schéma {} ({} migration(s) appliquée(s)).",
                 config.storage.database.describe(), report.version_after, report.applied.size());
    // Reference data too, so that a service started on an empty file can be set up at once.
    seed_reference_data(database);

    auth::AuthSettings auth_settings;
    auth_settings.idle_expiry = std::chrono::hours(config.session_idle_hours);
    auth_settings.absolute_expiry = std::chrono::hours(24 * config.session_max_days);
    auto auth = std::make_shared<auth::AuthService>(database, auth_settings);

    http::ListenAddress bound = config.listen;
    bound.port = server->port();
    const std::filesystem::path public_dir = ensure_public_directory(config.storage.storage);
    const std::string public_base = config.public_url.value_or(default_public_url(bound));

    std::vector<std::string> origins = http::CorsPolicy::default_origins(server->port());
    // Another till opens the interface at the address the service is known by on the shop's
    // network, the one its public files are given under.
    if (auto public_origin = http::CorsPolicy::origin_of(public_base)) {
      origins.push_back(std::move(*public_origin));
    }
    origins.insert(origins.end(), config.extra_origins.begin(), config.extra_origins.end());
    auto pictures = std::make_shared<const catalog::PictureStore>(public_dir, public_base);
    // Pictures older versions wrote as files move into the database, where every instance
    // and every backup finds them; the files stay, and are still served should a copy fail.
    if (const std::size_t copied = pictures->import_legacy(database); copied > 0) {
      spdlog::info("{} image(s) de produit reprise(s) du dossier {}.", copied, public_dir.string());
    }
    auto picture_files =
        std::make_shared<const catalog::PictureFiles>(database, http::StaticFiles(public_dir));

    const http::Dispatcher dispatcher(
        build_router(ModuleContext{database, std::string(kVersion), auth, pictures},
                     config.diagnostic_routes),
        http::CorsPolicy(std::move(origins)), std::move(web_root), auth::make_access_guard(auth),
        [picture_files](const http::Request& request, std::string_view rest) {
          return picture_files->serve(request, rest);
        });

    spdlog::info("Service Tobaro {} : écoute sur http://{}", kVersion, bound.to_string());
    server->run(dispatcher);
    spdlog::info("Service arrêté.");
    return kExitOk;
  } catch (const std::exception& error) {
    fmt::print(stderr, "Arrêt du service sur erreur : {}\n", error.what());
    return kExitFailure;
  }
}

}  // namespace tobaro::app
