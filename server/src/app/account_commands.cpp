/*
 * Runs the operator's account and nature commands directly against the database. Each command
 * passes its work to run, which lowers logging, prints the id the work returns on stdout, and
 * turns a refusal or any other exception into French text on stderr with a failure status. The
 * work reads any password first. It then opens the database through open_database, which migrates
 * the schema and seeds reference data, and hands a draft to the setup, users or natures service.
 */
#include "app/account_commands.hpp"

#include <fmt/format.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>

#include "app/logging.hpp"
#include "app/seed.hpp"
#include "db/database.hpp"
#include "db/schema.hpp"
#include "http/errors.hpp"
#include "modules/natures/routes.hpp"
#include "modules/natures/service.hpp"
#include "modules/setup/service.hpp"
#include "modules/users/service.hpp"

namespace tobaro::app {
namespace {

// Opens the file as the service would, bringing schema and reference data up to date, so a
// command run before the first start still works.
std::unique_ptr<db::Database> open_database(const db::Location& location) {
  // No reader connections are requested, unlike serve's default of four.
  auto database = std::make_unique<db::Database>(
      db::DatabaseOptions{.path = location.path, .postgres = location.postgres, .readers = 0});
  db::migrate(*database, db::schema_migrations());
  seed_reference_data(*database);
  return database;
}

// One line; the terminal does not echo it when a person types it.
std::string read_password(std::istream& input) {
  // Echo is changed only when the stream is the real standard input and that input is a terminal;
  // a piped password or a test stream is read as it is, with no prompt.
  const bool typed = &input == &std::cin && isatty(STDIN_FILENO);
  termios saved{};
  if (typed) {
    std::cerr << "Mot de passe : " << std::flush;
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    // Only the ECHO bit is cleared, so Enter still ends the line while the typed characters stay
    // hidden.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  std::getline(input, line);
  if (typed) {
    // The saved settings are restored after the read; the newline goes to stderr because the
    // user's Enter was not echoed.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::cerr << "\n";
  }
  // A trailing carriage return from a CRLF file is dropped: piping "secret\r\n" yields "secret".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void print_refusal(const http::ApiError& error) {
  fmt::print(stderr, "{}\n", error.text());
  // Field reasons are printed only when they form an object; each field maps to a list of
  // messages, one indented line per message.
  if (error.field_errors().is_object()) {
    for (const auto& [field, messages] : error.field_errors().items()) {
      for (const auto& message : messages) {
        fmt::print(stderr, "  - {} : {}\n", field, message.get<std::string>());
      }
    }
  }
}

template <class Work>
int run(Work&& work) {
  // Logging is raised to warn so stdout carries only the id, which a script can capture.
  setup_logging(spdlog::level::warn);
  try {
    const std::int64_t id = work();
    fmt::print("{}\n", id);
    return kExitOk;
  } catch (const http::ApiError& error) {
    print_refusal(error);
  } catch (const std::exception& error) {
    fmt::print(stderr, "Échec de la commande : {}\n", error.what());
  }
  return kExitFailure;
}

}  // namespace

int run_create_owner(const CreateOwnerConfig& config, std::istream& password_input) {
  return run([&] {
    const std::string password = read_password(password_input);
    const auto database = open_database(config.database);
    const setup::OwnerDraft draft{.name = config.name,
                                  .email = config.email,
                                  .password = password,
                                  .nom = config.nom,
                                  .nature_id = std::nullopt,
                                  .nature_slug = config.nature};
    return setup::SetupService(*database).create_owner(draft, /*only_first=*/false).user_id;
  });
}

int run_create_shop(const CreateShopConfig& config) {
  return run([&] {
    const auto database = open_database(config.database);
    return setup::SetupService(*database).add_shop(config.owner_email, config.nom, config.nature);
  });
}

int run_create_user(const CreateUserConfig& config, std::istream& password_input) {
  return run([&] {
    const std::string password = read_password(password_input);
    const auto database = open_database(config.database);
    return users::create_staff_user(
        *database, users::StaffDraft{.name = config.name,
                                     .email = config.email,
                                     .password = password,
                                     .role = config.role,
                                     .boutique_id = config.boutique_id,
                                     .permissions = config.permissions,
                                     .denied_permissions = config.denied_permissions});
  });
}

int run_nature_update(const NatureUpdateConfig& config) {
  return run([&] {
    // Read as a call's body would be, so the command checks exactly what the API checks.
    http::Json body = http::Json::object();
    // Only the flags given become body keys, and config is added only when units or a unit label
    // is set; for example, --units m cm gives {"config":{"units":["m","cm"]}}.
    if (config.name) body["name"] = *config.name;
    if (config.is_active) body["is_active"] = *config.is_active;
    if (config.units || config.unit_label) {
      body["config"] = http::Json::object();
      if (config.units) body["config"]["units"] = *config.units;
      if (config.unit_label) body["config"]["unit_label"] = *config.unit_label;
    }
    // Decoding happens before the database is opened, so invalid input is refused without touching
    // the file.
    const natures::NatureInput input = natures::decode_nature(body, /*creating=*/false);
    const auto database = open_database(config.database);
    return natures::NatureService(*database).update_builtin(config.slug, input).id;
  });
}

}  // namespace tobaro::app
