/*
 * Creates or updates the database for a standalone install and then stops. It prepares the storage
 * folder, opens the database with the chosen sync level, applies pending migrations, seeds
 * reference data and logs the resulting schema version. Any exception becomes a French message and
 * status 1.
 */
#include "app/init_command.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "app/logging.hpp"
#include "app/seed.hpp"
#include "app/storage.hpp"
#include "db/database.hpp"
#include "db/schema.hpp"

namespace tobaro::app {

int run_init_standalone(const InitConfig& config) {
  setup_logging(config.log_level);
  try {
    ensure_storage_directory(config.storage.storage);
    // Unlike the account commands, this path passes on the --synchronous level.
    db::Database database(db::DatabaseOptions{.path = config.storage.database.path,
                                              .postgres = config.storage.database.postgres,
                                              .readers = 0,
                                              .synchronous = config.storage.synchronous});
    const auto report = db::migrate(database, db::schema_migrations());
    seed_reference_data(database);
    spdlog::info("Initialisation terminée : schéma {} ({} migration(s) appliquée(s)).",
                 report.version_after, report.applied.size());
    return kExitOk;
  } catch (const std::exception& error) {
    fmt::print(stderr, "Échec de l'initialisation : {}\n", error.what());
    return kExitFailure;
  }
}

}  // namespace tobaro::app
