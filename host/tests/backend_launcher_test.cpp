// The launcher against real backends: the built tobaro-server and Debian's
// PHP running a tiny fixture application. Each test uses its own tree and a
// free port.

#include "lib/backend/backend_launcher.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <nlohmann/json.hpp>
#include <regex>

#include "lib/backend/network_share.h"
#include "lib/backend/php_backend.h"
#include "lib/config/app_config.h"
#include "support/launcher_tree.h"
#include "support/loopback.h"
#include "support/processes.h"

namespace tobaro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::LauncherTree;
using testing::read_text;
using testing::write_text;
using Lines = std::vector<std::string>;

// Wraps a path in double quotes, the form in which the launcher writes paths in its log lines.
std::string q(const fs::path& p) { return "\"" + p.string() + "\""; }

// The lines before the backend is known, common to every run of a tree.
Lines opening(const LauncherTree& tree) {
  // These three lines open the temp log of every launch: the executable is the tree's app folder
  // plus "tobaro", and the resource directory is printed in a Some(...) form.
  return {"=== Démarrage de Tobaro Desktop ===", "Executable: " + q(tree.app() / "tobaro"),
          "Resource directory: Some(" + q(tree.app()) + ")"};
}

// a is taken by value, so the result can be built from temporaries without touching the caller's
// lines.
Lines concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Replaces the number in "(PID: n)" so expected lines can be written out.
Lines without_pids(Lines lines) {
  // Static, so the pattern is compiled once for all calls; "(PID: 4821)" becomes "(PID: N)".
  static const std::regex pid(R"(\(PID: \d+\))");
  for (auto& line : lines) line = std::regex_replace(line, pid, "(PID: N)");
  return lines;
}

bool contains(const Lines& lines, const std::string& needle) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

// Stops what a launch left running, as the exit request does.
void stop(LaunchOutcome& outcome) {
  // Killing and then waiting reaps the child before the test goes on, so the port is free again.
  // The results are ignored because the process may already have exited on its own.
  if (outcome.server) {
    (void)outcome.server->kill();
    (void)outcome.server->wait();
  }
}

// Expands to an unbraced if, which is why its use inside the loop below is wrapped in braces;
// without a built service the test is skipped, not failed.
#define REQUIRE_SERVICE(tree) \
  if (!(tree).install_service()) GTEST_SKIP() << "tobaro-server is not built"

TEST(Launcher, CloudModeWritesFourLinesAndTouchesNothingElse) {
  struct Case {
    const char* identifier;
    bool with_backend;
  };
  // Both cases must end in cloud mode: the cloud identifier even with a service installed, and the
  // standalone identifier when the tree has no backend.
  for (const Case& c : {Case{kCloudIdentifier, true}, Case{kStandaloneIdentifier, false}}) {
    LauncherTree tree;
    if (c.with_backend) {
      REQUIRE_SERVICE(tree);
    }
    LaunchOutcome outcome =
        launch_local_backend(c.identifier, tree.inputs(testing::free_port()), nullptr);
    EXPECT_FALSE(outcome.server.has_value());
    // No initialisation was started, so the future stays invalid rather than pending.
    EXPECT_FALSE(outcome.initialised.valid());
    EXPECT_EQ(tree.temp_log(),
              concat(opening(tree), {"Aucun backend local détecté -> Mode Cloud en ligne."}))
        << c.identifier;
    // Cloud mode creates neither the data folder nor its parent, and the temp folder holds a
    // single entry afterwards.
    EXPECT_FALSE(fs::exists(tree.data().parent_path())) << c.identifier;
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.temp()), fs::directory_iterator()), 1);
  }
}

TEST(Launcher, StartsTheServiceThatAnswersAndInitialises) {
  LauncherTree tree;
  REQUIRE_SERVICE(tree);
  const std::uint16_t port = testing::free_port();
  const std::string address = "127.0.0.1:" + std::to_string(port);

  auto started = std::chrono::steady_clock::now();
  // The launch returns only once the port answers, so launch_ms records the time to a listening
  // service.
  LaunchOutcome outcome = launch_local_backend(kStandaloneIdentifier, tree.inputs(port), nullptr);
  auto launched = std::chrono::steady_clock::now();
  ASSERT_TRUE(outcome.server.has_value());
  EXPECT_EQ(outcome.kind, BackendKind::native);
  ::testing::Test::RecordProperty(
      "launch_ms",
      std::to_string(
          std::chrono::duration_cast<std::chrono::milliseconds>(launched - started).count()));

  // The probe has already seen the port: the service answers now.
  auto health = testing::http_get(port, "/api/health");
  ASSERT_TRUE(health.has_value());
  EXPECT_EQ(health->status, 200) << health->body;
  // Initialisation goes on after the launch returns; waiting for it first ensures its status line
  // is in the logs read below.
  ASSERT_TRUE(testing::wait_initialised(outcome));

  // The data log starts with these five lines. The temp log has them after its three opening lines
  // and the backend-directory line, so 3 + 1 + 5 = 9 lines are compared there.
  const Lines from_data_dir = {
      "Dossier AppData: " + q(tree.data()),
      "Nouvelle base SQLite initialisée à " + q(tree.data() / "database.sqlite"),
      "Serveur local démarré sur " + address + " (PID: N)",
      "Serveur local écoute avec succès sur " + address + ".",
      "Statut tobaro:init-standalone: exit status: 0",
  };
  Lines temp_log = without_pids(tree.temp_log());
  Lines data_log = without_pids(tree.data_log());
  // The initialisation may print lines of its own after its status.
  temp_log.resize(std::min(temp_log.size(), std::size_t{9}));
  // Five, the length of from_data_dir.
  data_log.resize(std::min(data_log.size(), std::size_t{5}));
  EXPECT_EQ(temp_log,
            concat(concat(opening(tree), {"Backend directory trouvé: " + q(tree.backend())}),
                   from_data_dir));
  EXPECT_EQ(data_log, from_data_dir);
  // Checks that the printed PID, hidden by the replacement above, is the spawned process's own id.
  EXPECT_TRUE(contains(tree.temp_log(), "(PID: " + std::to_string(outcome.server->id()) + ")"));

  // The launcher creates each of these folders under the data folder.
  for (const char* dir :
       {"storage/framework/views", "storage/framework/cache/data", "storage/framework/sessions",
        "storage/logs", "storage/app/public", "cache"}) {
    EXPECT_TRUE(fs::is_directory(tree.data() / dir)) << dir;
  }
  EXPECT_GT(fs::file_size(tree.data() / "database.sqlite"), 0u) << "the service built its schema";
  // A php.ini is written only on the PHP path, as the PHP test below expects.
  EXPECT_FALSE(fs::exists(tree.data() / "php.ini")) << "no php.ini for our own service";
  EXPECT_TRUE(fs::exists(tree.data() / "storage/logs/php_server_out.log"));

  pid_t pid = outcome.server->id();
  stop(outcome);
  // After stop, the process is gone and nothing answers on the port any more.
  EXPECT_TRUE(testing::is_gone(pid));
  EXPECT_FALSE(testing::http_get(port, "/api/health").has_value());

  // A second start keeps the database and appends to both logs.
  LaunchOutcome again = launch_local_backend(kStandaloneIdentifier, tree.inputs(port), nullptr);
  ASSERT_TRUE(testing::wait_initialised(again));
  stop(again);
  // After two launches, the data log has two "Dossier AppData" lines but still only one "Nouvelle
  // base" line, because the first run's database is kept.
  Lines second = tree.data_log();
  EXPECT_EQ(std::count_if(second.begin(), second.end(),
                          [](const std::string& l) { return l.rfind("Dossier AppData", 0) == 0; }),
            2);
  EXPECT_EQ(std::count_if(second.begin(), second.end(),
                          [](const std::string& l) { return l.rfind("Nouvelle base", 0) == 0; }),
            1);
}

TEST(Launcher, SharedOnTheShopNetworkTheServiceListensOnEveryAddressWithTheTillsOrigin) {
  LauncherTree tree;
  REQUIRE_SERVICE(tree);
  const std::uint16_t port = testing::free_port();
  // 127.0.0.7 stands for the machine's network address: a service kept on
  // 127.0.0.1 does not answer there, one listening on every address does.
  const char* shop_address = "127.0.0.7";
  const std::string url = "http://127.0.0.7:" + std::to_string(port);
  const std::string origin_line = "Origin: " + url + "\r\n";

  LaunchOutcome local = launch_local_backend(kStandaloneIdentifier, tree.inputs(port), nullptr);
  ASSERT_TRUE(local.server.has_value());
  EXPECT_FALSE(local.shared_url.has_value());
  EXPECT_TRUE(testing::http_get(port, "/api/health").has_value());
  EXPECT_FALSE(testing::http_get(port, "/api/health", shop_address).has_value());
  ASSERT_TRUE(testing::wait_initialised(local));
  stop(local);

  // Turns sharing on in the data folder; the next launch reads that setting.
  ASSERT_TRUE(write_network_share(tree.data(), true));
  LaunchInputs inputs = tree.inputs(port);
  inputs.network_addresses = [] { return std::vector<std::string>{"127.0.0.7"}; };
  LaunchOutcome shared = launch_local_backend(kStandaloneIdentifier, inputs, nullptr);
  ASSERT_TRUE(shared.server.has_value());
  EXPECT_EQ(shared.shared_url, url);
  EXPECT_TRUE(contains(tree.data_log(), "les autres caisses ouvrent " + url));
  // The request carries the till's Origin header, and the reply must allow that same origin in its
  // Access-Control-Allow-Origin header.
  const auto health = testing::http_get(port, "/api/health", shop_address, origin_line);
  ASSERT_TRUE(health.has_value());
  EXPECT_EQ(health->status, 200);
  EXPECT_NE(health->head.find("Access-Control-Allow-Origin: " + url), std::string::npos)
      << health->head;
  ASSERT_TRUE(testing::wait_initialised(shared));
  stop(shared);
}

TEST(Launcher, RunsAPhpBackendWithItsIniEnvironmentAndRouter) {
  LauncherTree tree;
  tree.install_php_fixture();
  // A seed database in the backend tree. The launch copies it into the data folder, and the copy
  // is checked below as still holding "SEED".
  write_text(tree.backend() / "database" / "database.sqlite", "SEED");
  // A router script: it marks its answers, then lets the server go on.
  write_text(tree.backend() / "server.php", "<?php header('X-Routeur: oui'); return false;\n");
  const std::uint16_t port = testing::free_port();
  LaunchInputs inputs = tree.inputs(port);
  // Calls find_php with the tree's roots and home to learn which binary the launcher will pick. A
  // result that is not absolute means no PHP was found, and the test stops.
  const fs::path php =
      find_php(SearchRoots{tree.app(), tree.app()}, tree.home().string(), &path_exists);
  ASSERT_TRUE(php.is_absolute()) << "php-cli is not installed (scripts/install-deps.sh)";

  LaunchOutcome outcome = launch_local_backend(kStandaloneIdentifier, inputs, nullptr);
  ASSERT_TRUE(outcome.server.has_value());
  EXPECT_EQ(outcome.kind, BackendKind::php);
  // The page is fetched while the server runs, but its contents are checked only after stop, since
  // they record what the server process was given.
  auto page = testing::http_get(port, "/");
  ASSERT_TRUE(testing::wait_initialised(outcome));
  stop(outcome);

  const std::string address = "127.0.0.1:" + std::to_string(port);
  const fs::path ini = tree.data() / "php.ini";
  Lines log = without_pids(tree.data_log());
  const Lines expected = {
      "Dossier AppData: " + q(tree.data()),
      "Base SQLite pré-ensemencée copiée depuis " +
          q(tree.backend() / "database" / "database.sqlite"),
      "Binaire PHP détecté: " + q(php),
      "Fichier php.ini préparé: " + q(ini),
      "Serveur PHP démarré sur " + address + " (PID: N)",
      "Serveur PHP écoute avec succès sur " + address + ".",
      "Statut tobaro:init-standalone: exit status: 0",
  };
  // After the expected lines come two more, the init stdout and stderr entries. On failure the
  // whole startup log is printed.
  ASSERT_GE(log.size(), expected.size() + 2) << read_text(tree.data() / "logs/tobaro_startup.log");
  EXPECT_EQ(Lines(log.begin(), log.begin() + expected.size()), expected);
  const std::string db = (tree.data() / "database.sqlite").string();
  // The fixture's init command echoes its environment and working directory. This line shows that
  // it ran in the backend folder, with PHPRC set to the data folder.
  EXPECT_EQ(log[expected.size()],
            "init stdout:\nInitialisation du poste autonome terminée\n"
            "DB_DATABASE=" +
                db + "\nPHPRC=" + tree.data().string() + "\nini=" + ini.string() +
                "\ncwd=" + tree.backend().string() + "\n");
  EXPECT_EQ(log[expected.size() + 1], "init stderr:\nAucune migration en attente\n");
  EXPECT_TRUE(contains(tree.temp_log(), "init stderr:"));
  // The run left the copied seed database unchanged.
  EXPECT_EQ(read_text(tree.data() / "database.sqlite"), "SEED");

  // The ini file is exactly what php_ini_content builds from the error-log path and the extension
  // folder found for this binary, with false as the last argument.
  EXPECT_EQ(read_text(ini), php_ini_content(tree.data() / "storage/logs/php_error.log",
                                            find_extension_dir(php, &path_exists), false));

  // What the server process was given, as PHP sees it.
  ASSERT_TRUE(page.has_value());
  ASSERT_EQ(page->status, 200) << page->body;
  EXPECT_NE(page->head.find("X-Routeur: oui"), std::string::npos) << "server.php was not passed";
  auto body = nlohmann::json::parse(page->body, nullptr, false);
  ASSERT_FALSE(body.is_discarded()) << page->body;
  EXPECT_EQ(body["ini"], ini.string());
  EXPECT_EQ(body["memory_limit"], "512M");
  EXPECT_EQ(body["error_log"], (tree.data() / "storage/logs/php_error.log").string());
  const auto& env = body["env"];
  EXPECT_EQ(env["PHPRC"], tree.data().string());
  // PATH is the binary's folder put in front of the test's own PATH.
  EXPECT_EQ(env["PATH"], php.parent_path().string() + ":" + std::getenv("PATH"));
  EXPECT_EQ(env["DB_CONNECTION"], "sqlite");
  EXPECT_EQ(env["DB_DATABASE"], db);
  EXPECT_EQ(env["LARAVEL_STORAGE_PATH"], (tree.data() / "storage").string());
  EXPECT_EQ(env["APP_CONFIG_CACHE"], (tree.data() / "cache/config.php").string());
  EXPECT_EQ(env["APP_ENV"], "production");
  EXPECT_EQ(env["APP_DEBUG"], "false");
  EXPECT_EQ(env["CACHE_DRIVER"], "file");
  EXPECT_EQ(env["SESSION_DRIVER"], "file");
  // The request line logged by the PHP server, found in the err file, shows that the server's
  // standard error is written there.
  EXPECT_NE(read_text(tree.data() / "storage/logs/php_server_err.log").find("[200]: GET /"),
            std::string::npos)
      << "the server's standard error goes to its file";
}

TEST(Launcher, APortAlreadyTakenPassesTheProbeAndFailsOnlyInTheErrorFile) {
  LauncherTree tree;
  REQUIRE_SERVICE(tree);
  // The listener holds the port before the launch, so the service cannot bind it.
  testing::Listener squatter;
  ASSERT_TRUE(squatter.ok());
  const std::string address = "127.0.0.1:" + std::to_string(squatter.port());

  LaunchOutcome outcome =
      launch_local_backend(kStandaloneIdentifier, tree.inputs(squatter.port()), nullptr);
  ASSERT_TRUE(outcome.server.has_value());
  auto status = outcome.server->wait();  // it cannot bind and stops by itself
  ASSERT_TRUE(status.ok());
  // The service ends by itself with a non-zero exit status, not by a signal.
  EXPECT_TRUE(WIFEXITED(status.value()) && WEXITSTATUS(status.value()) != 0);
  ASSERT_TRUE(testing::wait_initialised(outcome));

  Lines log = tree.data_log();
  // The probe sees the listener answering and logs success, so no warning or server-error block
  // appears; the bind failure shows only in the service's own error file.
  EXPECT_TRUE(contains(log, "Serveur local écoute avec succès sur " + address + "."));
  EXPECT_FALSE(contains(log, "Avertissement"));
  EXPECT_FALSE(contains(log, "Erreurs serveur local"));
  std::string err = read_text(tree.data() / "storage/logs/php_server_err.log");
  std::string out = read_text(tree.data() / "storage/logs/php_server_out.log");
  EXPECT_NE(err.find(std::to_string(squatter.port())), std::string::npos) << err;
  EXPECT_EQ(out.find(std::to_string(squatter.port())), std::string::npos) << out;
}

TEST(Launcher, AServiceThatCannotBeStartedLogsTheSpawnThenTheInitError) {
  LauncherTree tree;
  // The service file is neither executable nor a program, so spawning it fails with permission
  // denied.
  write_text(tree.backend() / kServiceExecutableName, "pas un programme");
  fs::permissions(tree.backend() / kServiceExecutableName,
                  fs::perms::owner_read | fs::perms::owner_write);

  LaunchOutcome outcome =
      launch_local_backend(kStandaloneIdentifier, tree.inputs(testing::free_port()), nullptr);
  // kind is still native: the backend was chosen, and only its spawn failed.
  EXPECT_FALSE(outcome.server.has_value());
  EXPECT_EQ(outcome.kind, BackendKind::native);
  ASSERT_TRUE(testing::wait_initialised(outcome));

  const std::string service = (tree.backend() / kServiceExecutableName).string();
  // The same spawn error is logged twice, first for the server and then for the init command, as
  // the last two lines of both logs.
  const Lines tail = {
      "ERREUR: Impossible de lancer le serveur local: Lancement impossible de " + service +
          " : Permission denied (os error 13)",
      "Erreur lors du lancement de artisan: Lancement impossible de " + service +
          " : Permission denied (os error 13)",
  };
  for (const Lines& log : {tree.temp_log(), tree.data_log()}) {
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(Lines(log.end() - 2, log.end()), tail);
    EXPECT_FALSE(contains(log, "démarré"));
  }
}

TEST(Launcher, WithoutPhpAnywhereTheBareCommandFailsToStart) {
  LauncherTree tree;
  tree.install_php_fixture();
  LaunchInputs inputs = tree.inputs(testing::free_port());
  // No PHP in the tree nor in the system places, and none on PATH.
  inputs.exists = [](const fs::path& p) { return p.filename() != "php" && path_exists(p); };
  // PATH is pointed at the tree's home, which holds no php, so the bare command cannot be found.
  // PATH is restored before any assertion, because a failed ASSERT would return early and leave it
  // changed.
  std::string saved_path = std::getenv("PATH");
  ::setenv("PATH", tree.home().c_str(), 1);
  LaunchOutcome outcome = launch_local_backend(kStandaloneIdentifier, inputs, nullptr);
  bool initialised = testing::wait_initialised(outcome);
  ::setenv("PATH", saved_path.c_str(), 1);
  ASSERT_TRUE(initialised);
  EXPECT_FALSE(outcome.server.has_value());

  Lines log = tree.data_log();
  ASSERT_GE(log.size(), 4u);
  // With no binary found, the launcher falls back to the bare name "php".
  EXPECT_TRUE(contains(log, "Binaire PHP détecté: \"php\""));
  EXPECT_EQ(log[log.size() - 2],
            "ERREUR: Impossible de lancer le serveur PHP: Lancement impossible de php : "
            "No such file or directory (os error 2)");
  EXPECT_EQ(log.back(),
            "Erreur lors du lancement de artisan: Lancement impossible de php : "
            "No such file or directory (os error 2)");
  // No extension directory: no extension lines, the opcache block still there.
  std::string ini = read_text(tree.data() / "php.ini");
  EXPECT_EQ(ini.find("extension"), std::string::npos);
  EXPECT_NE(ini.find("[opcache]\nopcache.enable = 1\n"), std::string::npos);
}

TEST(Launcher, AServerThatNeverListensGetsTheWarningAndItsErrors) {
  LauncherTree tree;
  const fs::path service = tree.backend() / kServiceExecutableName;
  // A shell script in place of the service. On "serve" it writes two lines to standard error and
  // sleeps without listening. Any other call prints the DB_CONNECTION it was given and exits with
  // status 0.
  write_text(service,
             "#!/bin/sh\n"
             "if [ \"$1\" = serve ]; then\n"
             "  printf 'Base verrouillée\\n  par un autre poste\\n' >&2\n"
             "  exec sleep 30\n"
             "fi\n"
             "echo \"init $DB_CONNECTION\"\n");
  fs::permissions(service, fs::perms::owner_all);
  const std::uint16_t port = testing::free_port();

  LaunchOutcome outcome = launch_local_backend(kStandaloneIdentifier, tree.inputs(port), nullptr);
  ASSERT_TRUE(outcome.server.has_value());
  ASSERT_TRUE(testing::wait_initialised(outcome));
  stop(outcome);

  const std::string address = "127.0.0.1:" + std::to_string(port);
  Lines log = tree.data_log();
  // The probe gives up after 3s and logs a warning, then the service's standard error so far, then
  // the init status and its stdout; these form the last four lines.
  const Lines expected_tail = {
      "Avertissement: Le serveur local ne répond pas encore sur " + address + " après 3s.",
      "Erreurs serveur local:\nBase verrouillée\n  par un autre poste\n",
      "Statut tobaro:init-standalone: exit status: 0",
      "init stdout:\ninit sqlite\n",
  };
  ASSERT_GE(log.size(), expected_tail.size());
  EXPECT_EQ(Lines(log.end() - expected_tail.size(), log.end()), expected_tail);
}

TEST(Launcher, TheServiceStopsWhenTheHostDiesWithoutAnExitRequest) {
  LauncherTree tree;
  REQUIRE_SERVICE(tree);
  const std::uint16_t port = testing::free_port();
  // A forked child plays the host: it launches, waits up to 30s for the initialisation, then
  // blocks in pause until it is killed.
  pid_t host = ::fork();
  if (host == 0) {
    LaunchOutcome outcome = launch_local_backend(kStandaloneIdentifier, tree.inputs(port), nullptr);
    (void)outcome.initialised.wait_for(30s);
    ::pause();
    ::_exit(0);
  }
  auto end = std::chrono::steady_clock::now() + 30s;
  pid_t server = -1;
  static const std::regex pid(R"(\(PID: (\d+)\))");
  // The parent cannot see the child's outcome. It polls the data log, which both processes share,
  // until the init status appears, then takes the server PID from the last "(PID: n)" line.
  while (std::chrono::steady_clock::now() < end &&
         !contains(tree.data_log(), "Statut tobaro:init-standalone")) {
    std::this_thread::sleep_for(20ms);
  }
  for (const auto& line : tree.data_log()) {
    std::smatch m;
    if (std::regex_search(line, m, pid)) server = std::stoi(m[1]);
  }
  ASSERT_GT(server, 0);
  ASSERT_TRUE(testing::http_get(port, "/api/health").has_value());

  ::kill(host, SIGKILL);
  ::waitpid(host, nullptr, 0);
  // SIGKILL runs none of the host's exit path, yet the service must still end within 5s.
  end = std::chrono::steady_clock::now() + 5s;
  while (testing::is_running(server) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_FALSE(testing::is_running(server)) << "the service outlived its host";
  // Kills a surviving service so that it does not keep holding the port after the test.
  if (testing::is_running(server)) ::kill(server, SIGKILL);
  EXPECT_FALSE(testing::http_get(port, "/api/health").has_value());
}

}  // namespace
}  // namespace tobaro
