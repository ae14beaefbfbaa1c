/*
 * Restores a dump file into the configured database, telling the restore which schema version this
 * build knows, then maps the outcome to a French message and an exit code.
 */
#include "app/restore_command.hpp"

#include <fmt/format.h>

#include <fstream>

#include "app/logging.hpp"
#include "db/schema.hpp"
#include "modules/backup/restore.hpp"

namespace tobaro::app {

int run_restore(const RestoreConfig& config) {
  setup_logging(spdlog::level::warn);
  std::ifstream dump(config.from, std::ios::binary);
  if (!dump) {
    fmt::print(stderr, "Fichier de sauvegarde illisible : {}\n", config.from.string());
    return kExitFailure;
  }
  try {
    const auto migrations = db::schema_migrations();
    // The last migration's version, or 0 without migrations; a list ending at version 14 passes
    // 14.
    const int known = migrations.empty() ? 0 : migrations.back().version;
    const auto report = backup::restore_dump(config.database, dump, known);
    fmt::print("Sauvegarde restaurée dans {} : {} lignes, schéma version {}.\n",
               config.database.string(), report.rows, report.schema_version);
    return kExitOk;
  } catch (const backup::RestoreError& error) {
    fmt::print(stderr, "{}\n", error.what());
  } catch (const std::exception& error) {
    fmt::print(stderr, "Échec de la restauration : {}\n", error.what());
  }
  return kExitFailure;
}

}  // namespace tobaro::app
