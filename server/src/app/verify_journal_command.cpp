/*
 * Checks the sales journal's chain for every shop and prints one verdict line per shop. It opens
 * the database without reader connections and reads inside a single read call. A database with no
 * journal yet, or a broken chain, exits with failure; an empty journal and intact chains exit
 * successfully.
 */
#include "app/verify_journal_command.hpp"

#include <fmt/format.h>

#include <filesystem>

#include "app/logging.hpp"
#include "db/database.hpp"
#include "db/migrations.hpp"
#include "modules/sales_journal/journal.hpp"

namespace tobaro::app {

int run_verify_journal(const VerifyJournalConfig& config) {
  setup_logging(spdlog::level::warn);
  const db::Location& location = config.database;
  // Only reads: a path that names nothing is not turned into an empty database.
  if (!location.is_postgres() && !std::filesystem::exists(location.path)) {
    fmt::print(stderr, "Base de données introuvable : {}\n", location.describe());
    return kExitFailure;
  }
  try {
    // Readers set to 0: this command only makes the single read below.
    db::Database database(
        db::DatabaseOptions{.path = location.path, .postgres = location.postgres, .readers = 0});
    const auto verdicts = database.read([](db::Connection& c) {
      // Below schema version 12 the lambda returns an empty optional, which tells a base without a
      // journal apart from a journal with no rows.
      if (db::schema_version(c) < 12) {
        return std::optional<std::vector<sales_journal::ShopVerdict>>();
      }
      return std::optional(sales_journal::verify(c));
    });
    if (!verdicts) {
      fmt::print(stderr, "Cette base n'a pas encore de journal des ventes : {}\n",
                 location.describe());
      return kExitFailure;
    }
    // No shop has journal rows, which counts as success.
    if (verdicts->empty()) {
      fmt::print("Journal des ventes vide : rien à vérifier.\n");
      return kExitOk;
    }
    bool intact = true;
    for (const sales_journal::ShopVerdict& v : *verdicts) {
      // An empty first_broken means the shop's chain checked out.
      if (!v.first_broken) {
        fmt::print("Boutique {} : OK, {} lignes\n", v.boutique_id, v.rows);
        continue;
      }
      intact = false;
      fmt::print("Boutique {} : ROMPU à la ligne n° {} ({}) ; {} lignes\n", v.boutique_id,
                 *v.first_broken, v.reason, v.rows);
    }
    // Failure is reported only after every shop's line has been printed.
    if (!intact) {
      fmt::print(stderr, "Le journal des ventes a été altéré.\n");
      return kExitFailure;
    }
    return kExitOk;
  } catch (const std::exception& error) {
    fmt::print(stderr, "Vérification impossible : {}\n", error.what());
    return kExitFailure;
  }
}

}  // namespace tobaro::app
