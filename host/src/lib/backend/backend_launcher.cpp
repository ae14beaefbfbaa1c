/*
 * Decides whether a local backend runs, prepares its data directory and database, builds the PHP
 * or native commands, starts the server and begins initialisation. launch_local_backend searches
 * for a backend directory and returns an empty outcome (cloud mode) when none is found or the
 * identifier is the cloud one. Otherwise it fills a Launch with the directory, layout, port,
 * commands and environment. start_server then spawns the server and probes its port, and
 * start_initialisation runs the init command on a detached thread. Lines logged before the data
 * directory is known pass no data directory to write_startup_log.
 */
#include "lib/backend/backend_launcher.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

#include "lib/backend/database_provisioning.h"
#include "lib/backend/debug_text.h"
#include "lib/backend/network_share.h"
#include "lib/backend/php_backend.h"
#include "lib/backend/port_probe.h"
#include "lib/backend/startup_log.h"
#include "lib/base/clean_path.h"
#include "lib/config/app_config.h"

namespace tobaro {

namespace fs = std::filesystem;

namespace {

// An empty string counts as blank, so an empty error file logs nothing.
bool is_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; });
}

// A missing or unreadable file yields an empty string, which is_blank then skips.
std::string read_whole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "Serveur PHP" / "Serveur local" at the start of a sentence.
std::string sentence_label(BackendKind kind) {
  // Overwrites the first byte; both labels start with an ASCII 's', so this capitalises without
  // touching multibyte text.
  std::string label(server_label(kind));
  label[0] = 'S';
  return label;
}

// Everything the two commands share once the backend and the data
// directory are known.
struct Launch {
  BackendDir backend;
  DataLayout layout;
  std::uint16_t port;
  std::vector<std::string> server_argv;
  std::vector<std::string> init_argv;
  EnvVars env;

  // Server and init children share the launch's environment, run in the backend directory and set
  // stop_with_parent.
  ChildCommand child(std::vector<std::string> argv) const {
    ChildCommand command;
    command.argv = std::move(argv);
    command.env = env;
    command.cwd = backend.dir;
    command.stop_with_parent = true;
    return command;
  }
};

// The PHP command lines and environment (php.ini written beside them).
void prepare_php(Launch& launch, const LaunchInputs& inputs, const SearchRoots& roots,
                 const std::function<void(std::string_view)>& log) {
  // The PHP helper's argv and env replace whatever the Launch held.
  PhpLaunch php = prepare_php_backend(launch.backend.dir, launch.layout, launch.port, roots,
                                      inputs.env, inputs.exists, log);
  launch.server_argv = std::move(php.server_argv);
  launch.init_argv = std::move(php.init_argv);
  launch.env = std::move(php.env);
}

// The interface's built files, for the browsers of the other tills; the
// package installs them beside the backend when it ships them.
std::optional<fs::path> web_root_for(const BackendDir& backend, const PathExists& exists) {
  // The web directory is a sibling of the backend, e.g. /opt/app/backend gives /opt/app/web, and
  // counts only when it holds index.html; an unset exists callback means no web root.
  const fs::path web = backend.dir.parent_path() / "web";
  if (exists && exists(web / "index.html")) return web;
  return std::nullopt;
}

void prepare_native(Launch& launch, const std::optional<NetworkShareLaunch>& shared) {
  launch.server_argv =
      native_server_command(launch.backend.entry(), launch.layout, launch.port, shared);
  launch.init_argv = native_init_command(launch.backend.entry(), launch.layout);
  launch.env = backend_variables(launch.layout);
}

// Starts the server and waits for its port. An empty optional when it could
// not be started.
std::optional<ChildProcess> start_server(const Launch& launch,
                                         const std::function<void(std::string_view)>& log) {
  const BackendKind kind = launch.backend.kind;
  const std::string address = listen_address(launch.port);
  ChildCommand command = launch.child(launch.server_argv);
  // Server output goes to the layout's log files, so stderr can be read back when the probe fails.
  command.stdout_file = launch.layout.server_out;
  command.stderr_file = launch.layout.server_err;

  auto child = ChildProcess::spawn(command);
  if (!child) {
    log("ERREUR: Impossible de lancer le " + std::string(server_label(kind)) + ": " +
        child.error().message);
    return std::nullopt;
  }
  log(sentence_label(kind) + " démarré sur " + address + " (PID: " + std::to_string(child->id()) +
      ")");

  // 30 attempts with 100 ms pauses give roughly the 3 seconds named in the warning; a server that
  // has not answered is still returned and left running.
  if (probe_port(launch.port, kProbeAttempts, kProbePause)) {
    log(sentence_label(kind) + " écoute avec succès sur " + address + ".");
  } else {
    log("Avertissement: Le " + std::string(server_label(kind)) + " ne répond pas encore sur " +
        address + " après 3s.");
    std::string errors = read_whole(launch.layout.server_err);
    if (!is_blank(errors)) {
      // Decoded lossily so that invalid UTF-8 in the server's errors still fits in a log line.
      log("Erreurs " + std::string(server_label(kind)) + ":\n" + utf8_lossy(errors));
    }
  }
  return std::move(child.value());
}

// Runs the initialisation command on its own thread; the launcher does not
// wait for it. The future is ready once its last line is written.
std::shared_future<void> start_initialisation(const Launch& launch,
                                              const StartupLogTarget& target) {
  // The shared future is taken before the promise moves into the thread body, which alone sets it.
  std::promise<void> done;
  std::shared_future<void> finished = done.get_future().share();
  // The body captures copies of the command, target and data directory, so the detached thread
  // never refers to the Launch.
  std::optional<fs::path> data_dir = launch.layout.data_dir;
  ChildCommand command = launch.child(launch.init_argv);
  auto body = [command = std::move(command), target, data_dir, done = std::move(done)]() mutable {
    auto log = [&](std::string_view message) { write_startup_log(target, data_dir, message); };
    auto output = run_captured(command);
    if (!output) {
      log("Erreur lors du lancement de artisan: " + output.error().message);
    } else {
      log(std::string("Statut ") + kInitCommandName + ": " + describe_exit_status(output->status));
      if (!is_blank(output->out)) log("init stdout:\n" + utf8_lossy(output->out));
      if (!is_blank(output->err)) log("init stderr:\n" + utf8_lossy(output->err));
    }
    // Reached on both branches after the last log line, so a ready future means all init output is
    // logged.
    done.set_value();
  };
  // If the thread cannot start, the error is logged and an already-satisfied future is returned
  // instead of `finished`, so waiters do not block.
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& error) {
    write_startup_log(target, data_dir,
                      std::string("Erreur lors du lancement de artisan: ") + error.what());
    std::promise<void> never_run;
    never_run.set_value();
    return never_run.get_future().share();
  }
  return finished;
}

}  // namespace

// A missing executable leaves resource_dir unset; a failed data-directory resolution leaves
// data_dir unset, and the launcher then falls back to the temp directory.
LaunchInputs default_launch_inputs(std::string_view identifier, const fs::path& temp_dir) {
  LaunchInputs inputs;
  inputs.executable = current_executable();
  if (inputs.executable) inputs.resource_dir = resource_dir_for(*inputs.executable);
  inputs.env = process_environment();
  auto data = resolve_data_dir(current_os(), inputs.env, identifier);
  if (data) inputs.data_dir = data.value();
  inputs.temp_dir = temp_dir;
  inputs.network_addresses = &machine_network_addresses;
  return inputs;
}

LaunchOutcome launch_local_backend(std::string_view identifier, const LaunchInputs& inputs,
                                   std::shared_ptr<Logger> logger) {
  const StartupLogTarget target{inputs.temp_dir, std::move(logger)};
  auto log_temp = [&](std::string_view message) {
    write_startup_log(target, std::nullopt, message);
  };

  std::optional<fs::path> resource_dir;
  // Only the resource directory is cleaned here; candidate directories are cleaned in
  // backend_candidates.
  if (inputs.resource_dir) resource_dir = clean_path(*inputs.resource_dir);
  log_temp("=== Démarrage de Tobaro Desktop ===");
  if (inputs.executable) log_temp("Executable: " + quoted_path(clean_path(*inputs.executable)));
  log_temp("Resource directory: " + quoted_option(resource_dir));

  LaunchOutcome outcome;
  SearchRoots roots{resource_dir, std::nullopt};
  if (inputs.executable) roots.executable_dir = inputs.executable->parent_path();
  std::optional<BackendDir> backend;
  // The cloud identifier skips the search, so a bundled backend is ignored.
  if (identifier != kCloudIdentifier) backend = find_backend(roots, inputs.exists);
  if (!backend) {
    log_temp("Aucun backend local détecté -> Mode Cloud en ligne.");
    // This outcome has no server or recipe, and its initialised future is not valid.
    return outcome;
  }
  backend->dir = clean_path(backend->dir);
  outcome.kind = backend->kind;
  log_temp("Backend directory trouvé: " + quoted_path(backend->dir));

  // Falls back to <temp>/tobaro_standalone; creation errors here and in the loop below land in ec
  // and are not checked.
  fs::path data_dir =
      clean_path(inputs.data_dir ? *inputs.data_dir : inputs.temp_dir / kFallbackDataDirName);
  std::error_code ec;
  fs::create_directories(data_dir, ec);
  auto log = [&](std::string_view message) { write_startup_log(target, data_dir, message); };
  log("Dossier AppData: " + quoted_path(data_dir));

  // Commands and environment start empty; prepare_php or prepare_native fills them before the
  // server starts.
  Launch launch{*backend, DataLayout::under(data_dir), inputs.port, {}, {}, {}};
  for (const fs::path& dir : launch.layout.directories()) fs::create_directories(dir, ec);

  const fs::path seed = seed_database(backend->dir);
  // The database is provisioned before any command runs; the kept and failed-copy cases log
  // nothing.
  switch (provision_database(launch.layout.database, seed)) {
    case DatabaseProvision::seeded:
      log("Base SQLite pré-ensemencée copiée depuis " + quoted_path(seed));
      break;
    case DatabaseProvision::created:
      log("Nouvelle base SQLite initialisée à " + quoted_path(launch.layout.database));
      break;
    case DatabaseProvision::kept:
    case DatabaseProvision::seed_copy_failed:
      break;
  }

  if (backend->kind == BackendKind::php) {
    prepare_php(launch, inputs, roots, log);
  } else {
    std::optional<NetworkShareLaunch> shared;
    // Computed even without sharing, because the recipe keeps it for a later live switch.
    const auto web_root = web_root_for(*backend, inputs.exists);
    if (network_share_wanted(data_dir, inputs.env)) {
      const auto address = choose_shop_address(
          inputs.network_addresses ? inputs.network_addresses() : std::vector<std::string>{});
      shared = share_launch_for(address, launch.port, web_root);
      // Marked shared even when no public URL was found; shared_url is set only with an address.
      outcome.shared = true;
      if (shared->public_url) {
        outcome.shared_url = shared->public_url;
        log("Caisse partagée sur le réseau local : les autres caisses ouvrent " +
            *shared->public_url + " dans leur navigateur.");
      } else {
        log("Avertissement: Caisse partagée sur le réseau local, mais cette machine n'a pas "
            "encore d'adresse sur le réseau.");
      }
    }
    prepare_native(launch, shared);
    outcome.recipe =
        ServiceRecipe{launch.backend, launch.layout, launch.port, launch.env, web_root};
  }

  // Initialisation starts right after, whether or not the server started or answered.
  outcome.server = start_server(launch, log);
  outcome.initialised = start_initialisation(launch, target);
  return outcome;
}

}  // namespace tobaro
