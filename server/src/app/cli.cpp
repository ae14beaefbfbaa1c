/*
 * Turns the command line, and the environment the launcher sets, into one Command value or an exit
 * status. parse_command_line renames the launcher's init alias, declares eight subcommands with
 * CLI11 and parses, requiring exactly one subcommand. Each subcommand's flags land in local
 * variables, which are then checked and copied into that subcommand's config struct. Every
 * database value goes through resolve_database, which weighs the --database flag against the DB_*
 * variables. Any problem prints a French reason and yields kExitUsage with no command.
 */
#include "app/cli.hpp"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/version.hpp"
#include "db/location.hpp"

namespace tobaro::app {
namespace {

// The launcher calls the initialisation by this name; the command-line library does not
// accept ':' in a subcommand name, so it is mapped to the plain one.
constexpr std::string_view kLauncherInitName = "tobaro:init-standalone";
// This is the name actually registered; the launcher's name is rewritten to it before parsing.
constexpr const char* kInitName = "init-standalone";

// These flags are shared by serve and init-standalone; the defaults apply when neither the flag
// nor its environment variable is set.
struct StorageFlags {
  std::string database;
  std::string storage;
  std::string synchronous = "full";
  std::string log_level = "info";
};

// envname lets DB_DATABASE and LARAVEL_STORAGE_PATH fill the first two options when the flag is
// absent. The last two accept their values in any case, and to_storage and to_level lower-case
// them afterwards.
void add_storage_flags(CLI::App& command, StorageFlags& flags) {
  command
      .add_option("--database", flags.database,
                  "Fichier SQLite (créé s'il n'existe pas) ou adresse postgresql://")
      ->envname("DB_DATABASE");
  command
      .add_option("--storage", flags.storage, "Dossier des fichiers du service (créé au besoin)")
      ->envname("LARAVEL_STORAGE_PATH");
  command
      .add_option("--synchronous", flags.synchronous,
                  "Niveau de synchronisation SQLite : full (chaque vente survit à une coupure de "
                  "courant) ou normal (plus rapide, peut perdre les dernières ventes)")
      ->check(CLI::IsMember({"normal", "full"}, CLI::ignore_case))
      ->capture_default_str();
  command
      .add_option("--log-level", flags.log_level,
                  "Niveau du journal : trace, debug, info, warn, error")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error"}, CLI::ignore_case))
      ->capture_default_str();
}

// Maps a checked level name to spdlog's enum, ignoring case; "error" becomes spdlog's err, and any
// unknown name falls back to info.
spdlog::level::level_enum to_level(const std::string& name) {
  static const std::map<std::string, spdlog::level::level_enum> kLevels{
      {"trace", spdlog::level::trace},
      {"debug", spdlog::level::debug},
      {"info", spdlog::level::info},
      {"warn", spdlog::level::warn},
      {"error", spdlog::level::err}};
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto it = kLevels.find(lower);
  return it == kLevels.end() ? spdlog::level::info : it->second;
}

// Collects only the DB_* variables that are set; absent ones are left out of the map rather than
// stored as empty.
std::map<std::string, std::string> database_environment() {
  std::map<std::string, std::string> env;
  for (const char* name :
       {"DB_CONNECTION", "DB_HOST", "DB_PORT", "DB_DATABASE", "DB_USERNAME", "DB_PASSWORD"}) {
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  return env;
}

// The --database value (a file or a postgresql:// address), or, under DB_CONNECTION=pgsql, the
// server the DB_* variables name (DB_DATABASE is then the base's name, not a file). Prints the
// French reason and answers nullopt when neither is usable.
std::optional<db::Location> resolve_database(const std::string& flag) {
  const auto env = database_environment();
  const auto from_env = db::location_from_environment(env);
  const auto named = env.find("DB_DATABASE");
  // Through envname, an absent --database flag takes DB_DATABASE's value, so a flag equal to that
  // variable is treated as coming from the environment.
  const bool flag_from_env = named != env.end() && named->second == flag;
  // The environment wins when it yields a location or an error and the flag is empty or came from
  // it. Example: with DB_CONNECTION=pgsql, DB_DATABASE=tobaro and no flag, the flag reads
  // "tobaro", matches the variable, and the DB_* server is used instead of a file named tobaro.
  if ((from_env.location || !from_env.error.empty()) && (flag.empty() || flag_from_env)) {
    if (!from_env.error.empty()) {
      std::cerr << from_env.error << "\n";
      return std::nullopt;
    }
    return from_env.location;
  }
  if (flag.empty()) {
    std::cerr << "Base de données manquante : indiquez --database CHEMIN (ou une adresse "
                 "postgresql://) ou la variable d'environnement DB_DATABASE.\n";
    return std::nullopt;
  }
  return db::location_from_argument(flag);
}

// Checks the flags shared by both commands; prints the French reason and returns false.
bool to_storage(const StorageFlags& flags, StorageConfig& out) {
  // The database is resolved first, so a missing database is reported before a missing storage
  // folder.
  const auto database = resolve_database(flags.database);
  if (!database) return false;
  if (flags.storage.empty()) {
    std::cerr << "Dossier de stockage manquant : indiquez --storage DOSSIER ou la variable "
                 "d'environnement LARAVEL_STORAGE_PATH.\n";
    return false;
  }
  out.database = *database;
  out.storage = flags.storage;
  // The value was checked ignoring case, so it is lowered here; any value but normal maps to full.
  std::string level = flags.synchronous;
  for (char& c : level) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  out.synchronous = level == "normal" ? db::Synchronous::normal : db::Synchronous::full;
  return true;
}

}  // namespace

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // argv[0], the program path, is skipped. Only a whole argument equal to the launcher name is
  // rewritten, so tobaro:init-standalone becomes init-standalone.
  for (int i = 1; i < argc; ++i) {
    args.emplace_back(argv[i] == kLauncherInitName ? std::string(kInitName) : argv[i]);
  }

  CLI::App app{"Service Tobaro : API HTTP/JSON au-dessus d'une base SQLite ou PostgreSQL.",
               "tobaro-server"};
  app.set_version_flag("--version", std::string("tobaro-server ") + std::string(kVersion),
                       "Affiche la version et s'arrête");
  app.set_help_flag("-h,--help", "Affiche cette aide");
  // Exactly one subcommand is required, and the final fall-through to init-standalone depends on
  // this.
  app.require_subcommand(1);

  StorageFlags serve_storage;
  std::string listen = "127.0.0.1:8001";
  std::string web_root;
  std::string public_url;
  std::vector<std::string> origins;
  std::vector<std::string> proxies;
  std::size_t readers = 4;
  // Workers mostly wait on a shared commit; more of them let more sales share one disk sync.
  std::size_t threads = 16;
  std::size_t max_body_mib = 20;
  bool diagnostics = false;
  bool allow_network = false;
  // 30 × 24 = 720 hours, that is 30 days.
  std::size_t session_idle_hours = 30 * 24;
  std::size_t session_max_days = 180;

  CLI::App* serve = app.add_subcommand("serve", "Démarre le service HTTP");
  serve->add_option("--listen", listen, "Adresse d'écoute HÔTE:PORT")->capture_default_str();
  serve->add_flag("--allow-network", allow_network,
                  "Autorise l'écoute sur une adresse autre que la boucle locale (autres caisses "
                  "de la boutique, répartiteur de charge)");
  add_storage_flags(*serve, serve_storage);
  serve->add_option("--web-root", web_root, "Dossier de l'interface construite, servie à /");
  serve
      ->add_option("--public-url", public_url,
                   "Adresse de base des fichiers publics (images des produits) ; par défaut "
                   "http://HÔTE:PORT de l'écoute")
      ->check([](const std::string& value) {
        return value.starts_with("http://") || value.starts_with("https://")
                   ? std::string()
                   : std::string("l'adresse doit commencer par http:// ou https://");
      });
  serve->add_option("--allow-origin", origins, "Origine autorisée en plus de celles par défaut")
      ->take_all()
      ->allow_extra_args(false);
  serve
      ->add_option("--trusted-proxy", proxies,
                   "Adresse d'un répartiteur de charge dont l'en-tête X-Forwarded-For est cru")
      ->take_all()
      ->allow_extra_args(false);
  // Zero is within the accepted range of 0 to 64.
  serve
      ->add_option("--database-connections", readers,
                   "Connexions de lecture SQLite ; avec PostgreSQL, connexions du pool moins 4")
      ->check(CLI::Range(0, 64))
      ->capture_default_str();
  serve->add_option("--threads", threads, "Fils de traitement des requêtes")
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  serve->add_option("--max-body-mib", max_body_mib, "Taille maximale d'un corps de requête (Mio)")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
  serve
      ->add_option("--session-idle-hours", session_idle_hours,
                   "Durée d'inactivité (heures) au-delà de laquelle une session se ferme")
      ->check(CLI::Range(1, 8760))
      ->capture_default_str();
  serve
      ->add_option("--session-max-days", session_max_days,
                   "Durée de vie maximale (jours) d'une session, même active")
      ->check(CLI::Range(1, 3650))
      ->capture_default_str();
  // An empty group keeps the flag out of --help while it is still parsed.
  serve->add_flag("--diagnostic-routes", diagnostics)->group("");

  StorageFlags init_storage;
  CLI::App* init = app.add_subcommand(
      kInitName, "Crée ou met à jour le schéma de la base, puis s'arrête (alias : " +
                     std::string(kLauncherInitName) + ")");
  add_storage_flags(*init, init_storage);

  // Account commands: the database only (flag or DB_DATABASE), passwords from standard input.
  CreateOwnerConfig owner;
  // Each account command keeps its own --database string, resolved once parsing has succeeded.
  std::string owner_database;
  CLI::App* create_owner = app.add_subcommand(
      "create-owner",
      "Crée un compte propriétaire et sa première boutique (mot de passe lu sur l'entrée "
      "standard), affiche l'identifiant du propriétaire");
  create_owner->add_option("--database", owner_database, "Fichier SQLite ou adresse postgresql://")
      ->envname("DB_DATABASE");
  create_owner->add_option("--name", owner.name, "Nom du propriétaire")->required();
  create_owner->add_option("--email", owner.email, "Adresse email de connexion")->required();
  create_owner->add_option("--nom", owner.nom, "Nom de la première boutique")->required();
  // The default is the config's "default" slug, which capture_default_str shows in the help.
  create_owner->add_option("--nature", owner.nature, "Slug de la nature de la boutique")
      ->capture_default_str();

  CreateShopConfig shop;
  std::string shop_database;
  CLI::App* create_shop = app.add_subcommand(
      "create-shop", "Ajoute une boutique au compte d'un propriétaire, affiche son identifiant");
  create_shop->add_option("--database", shop_database, "Fichier SQLite ou adresse postgresql://")
      ->envname("DB_DATABASE");
  create_shop->add_option("--owner-email", shop.owner_email, "Adresse email du propriétaire")
      ->required();
  create_shop->add_option("--nom", shop.nom, "Nom de la boutique")->required();
  create_shop->add_option("--nature", shop.nature, "Slug de la nature de la boutique")->required();

  CreateUserConfig user;
  std::string user_database;
  CLI::App* create_user = app.add_subcommand(
      "create-user",
      "Crée un utilisateur d'une boutique (mot de passe lu sur l'entrée standard), affiche son "
      "identifiant");
  create_user->add_option("--database", user_database, "Fichier SQLite ou adresse postgresql://")
      ->envname("DB_DATABASE");
  create_user->add_option("--name", user.name, "Nom de l'utilisateur")->required();
  create_user->add_option("--email", user.email, "Adresse email de connexion")->required();
  create_user->add_option("--role", user.role, "admin1, gestionnaire, comptable ou vendeur")
      ->required();
  create_user->add_option("--boutique-id", user.boutique_id, "Boutique de l'utilisateur")
      ->required();
  create_user->add_option("--permission", user.permissions,
                          "Permission accordée (can_reappro, can_change_prices, can_view_ca, "
                          "can_view_margins), répétable ; une permission non mentionnée suit le "
                          "rôle (un comptable voit le chiffre d'affaires)");
  create_user->add_option("--deny-permission", user.denied_permissions,
                          "Permission refusée bien que le rôle l'accorde par défaut (par exemple "
                          "can_view_ca pour un comptable), répétable");

  // Built-in natures are shared by every account, so no account may change them; the
  // operator does, on the machine.
  NatureUpdateConfig nature;
  // Optional fields are parsed into plain variables first; after parsing, only those the user gave
  // are copied into the config's optionals.
  std::string nature_database;
  std::string nature_name;
  std::string nature_unit_label;
  std::vector<std::string> nature_units;
  std::string nature_active;
  CLI::App* nature_update = app.add_subcommand(
      "nature-update",
      "Modifie une nature prédéfinie (commune à tous les comptes), affiche son identifiant");
  nature_update
      ->add_option("--database", nature_database, "Fichier SQLite ou adresse postgresql://")
      ->envname("DB_DATABASE");
  nature_update->add_option("--slug", nature.slug, "Slug de la nature prédéfinie")->required();
  nature_update->add_option("--name", nature_name, "Nouveau nom");
  nature_update->add_option("--unit-label", nature_unit_label,
                            "Libellé des quantités (par exemple « Mètres »)");
  // Takes one or more values, as in --units m cm; the first becomes the default unit.
  nature_update->add_option("--units", nature_units, "Unités, la première étant celle par défaut")
      ->expected(1, -1);
  // Only lowercase true or false pass, matching the plain comparison made after parsing.
  nature_update->add_option("--active", nature_active, "true ou false")
      ->check(CLI::IsMember({"true", "false"}));

  RestoreConfig restore;
  std::string restore_database;
  std::string restore_from;
  CLI::App* restore_command = app.add_subcommand(
      "restore",
      "Charge une sauvegarde SQL (fichier téléchargé depuis l'application) dans une base neuve, "
      "en une seule transaction");
  restore_command
      ->add_option("--database", restore_database,
                   "Fichier SQLite à créer (refusé s'il contient déjà des tables)")
      ->envname("DB_DATABASE");
  restore_command->add_option("--from", restore_from, "Fichier de sauvegarde .sql")->required();

  std::string verify_database;
  CLI::App* verify_journal = app.add_subcommand(
      "verify-journal",
      "Vérifie la chaîne d'empreintes du journal des ventes de chaque boutique, sans rien "
      "modifier");
  verify_journal
      ->add_option("--database", verify_database, "Fichier SQLite ou adresse postgresql://")
      ->envname("DB_DATABASE");

  try {
    std::reverse(args.begin(), args.end());  // CLI11 takes the vector reversed
    app.parse(args);
  } catch (const CLI::CallForHelp& e) {
    return {std::nullopt, app.exit(e)};
  } catch (const CLI::CallForAllHelp& e) {
    return {std::nullopt, app.exit(e)};
  } catch (const CLI::CallForVersion& e) {
    return {std::nullopt, app.exit(e)};
  } catch (const CLI::ParseError& e) {
    std::cerr << "Arguments invalides : " << e.what() << "\n"
              << "Voir « tobaro-server --help ».\n";
    return {std::nullopt, kExitUsage};
  }

  // Only the subcommand the user named reports parsed; the branches below are tried in turn.
  if (serve->parsed()) {
    ServeConfig config;
    // Storage is checked before the listen address, so its reason is reported first.
    if (!to_storage(serve_storage, config.storage)) return {std::nullopt, kExitUsage};
    const auto address = http::parse_listen_address(listen);
    if (!address) {
      std::cerr << "Adresse d'écoute invalide : « " << listen
                << " » (attendu HÔTE:PORT, par exemple 127.0.0.1:8001).\n";
      return {std::nullopt, kExitUsage};
    }
    if (!address->is_loopback() && !allow_network) {
      std::cerr << "Écoute sur « " << listen
                << " » refusée : cette adresse est joignable depuis le réseau. Ajoutez "
                   "--allow-network pour partager le service avec les autres caisses, ou "
                   "écoutez sur 127.0.0.1.\n";
      return {std::nullopt, kExitUsage};
    }
    config.listen = *address;
    config.allow_network = allow_network;
    // An empty web root or public URL leaves the optional unset, so the service's own defaults
    // apply.
    if (!web_root.empty()) config.web_root = web_root;
    if (!public_url.empty()) config.public_url = public_url;
    config.extra_origins = origins;
    config.trusted_proxies = proxies;
    config.database_readers = readers;
    config.worker_threads = threads;
    // The value is converted from MiB: the default 20 gives 20 × 1024 × 1024 = 20971520 bytes, and
    // the range caps it at 1024 MiB.
    config.max_body_bytes = max_body_mib * 1024 * 1024;
    config.diagnostic_routes = diagnostics;
    config.session_idle_hours = session_idle_hours;
    config.session_max_days = session_max_days;
    config.log_level = to_level(serve_storage.log_level);
    return {Command{std::move(config)}, kExitOk};
  }

  auto database_path = [](const std::string& flag) { return resolve_database(flag); };
  if (create_owner->parsed()) {
    const auto path = database_path(owner_database);
    if (!path) return {std::nullopt, kExitUsage};
    owner.database = *path;
    return {Command{std::move(owner)}, kExitOk};
  }
  if (create_shop->parsed()) {
    const auto path = database_path(shop_database);
    if (!path) return {std::nullopt, kExitUsage};
    shop.database = *path;
    return {Command{std::move(shop)}, kExitOk};
  }
  if (create_user->parsed()) {
    const auto path = database_path(user_database);
    if (!path) return {std::nullopt, kExitUsage};
    user.database = *path;
    return {Command{std::move(user)}, kExitOk};
  }

  if (nature_update->parsed()) {
    const auto path = database_path(nature_database);
    if (!path) return {std::nullopt, kExitUsage};
    nature.database = *path;
    // count tells whether the flag appeared at all, so an option given as an empty string still
    // counts as a change.
    if (nature_update->count("--name")) nature.name = nature_name;
    if (nature_update->count("--unit-label")) nature.unit_label = nature_unit_label;
    if (nature_update->count("--units")) nature.units = nature_units;
    if (nature_update->count("--active")) nature.is_active = nature_active == "true";
    // With no field set the command would change nothing, so it is refused as a usage error.
    if (!nature.name && !nature.unit_label && !nature.units && !nature.is_active) {
      std::cerr << "Rien à modifier : indiquez --name, --unit-label, --units ou --active.\n";
      return {std::nullopt, kExitUsage};
    }
    return {Command{std::move(nature)}, kExitOk};
  }

  if (restore_command->parsed()) {
    const auto path = database_path(restore_database);
    if (!path) return {std::nullopt, kExitUsage};
    // A restore targets an SQLite file only; a PostgreSQL location is refused, and only the path
    // of a file location is kept.
    if (path->is_postgres()) {
      std::cerr << "Une sauvegarde se restaure dans un fichier SQLite : indiquez --database "
                   "CHEMIN.\n";
      return {std::nullopt, kExitUsage};
    }
    restore.database = path->path;
    restore.from = restore_from;
    return {Command{std::move(restore)}, kExitOk};
  }

  if (verify_journal->parsed()) {
    const auto path = database_path(verify_database);
    if (!path) return {std::nullopt, kExitUsage};
    return {Command{VerifyJournalConfig{*path}}, kExitOk};
  }

  // Because exactly one subcommand is required, reaching this point means init-standalone was
  // parsed.
  InitConfig config;
  if (!to_storage(init_storage, config.storage)) return {std::nullopt, kExitUsage};
  config.log_level = to_level(init_storage.log_level);
  return {Command{std::move(config)}, kExitOk};
}

}  // namespace tobaro::app
