/*
 * Drives the whole application through AppBuilder with a FakeEngine made by the engine factory:
 * each test builds the standalone context from fixture assets, resolves paths under a temporary
 * home, then runs the app. Code set in during_run acts as the page while the loop runs: it calls
 * bridge commands, requests scheme paths, finishes loads, opens links and presses close. Results
 * are checked against the recorded engine events, the returned status, the process state and the
 * log file. Tests that need the local service skip when its binary is absent.
 */
#include "lib/app/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "lib/app/app_setup.h"
#include "lib/app/exit_handler.h"
#include "lib/app/plugins.h"
#include "lib/backend/backend_process.h"
#include "lib/backend/network_share.h"
#include "lib/bridge/page_scripts.h"
#include "support/fake_engine.h"
#include "support/launcher_tree.h"
#include "support/loopback.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace tobaro::generated {
AssetTable tobaro_fixture_assets();
}

namespace tobaro {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::FakeEngine;
using testing::TempDir;

class AppTest : public ::testing::Test {
 protected:
  // The environment lookup always answers nothing, so resolve_app_paths puts every directory under
  // home_. The factory keeps the options it receives and a raw pointer to the engine, while
  // ownership passes to the builder through the returned unique_ptr.
  std::unique_ptr<App> build(SetupHook setup) {
    auto context = build_app_context(Edition::standalone, generated::tobaro_fixture_assets());
    EXPECT_TRUE(context.ok());
    paths_ = resolve_app_paths(
        OsFamily::linux, [](std::string_view) { return std::nullopt; }, "com.tobaro.standalone",
        home_.path());
    auto app = AppBuilder()
                   .setup(std::move(setup))
                   .paths(paths_)
                   .launch_inputs(launch_inputs())
                   .engine_factory(
                       [this](const EngineOptions& options) -> result<std::unique_ptr<Engine>> {
                         options_ = options;
                         auto engine = std::make_unique<FakeEngine>(options);
                         engine_ = engine.get();
                         return std::unique_ptr<Engine>(std::move(engine));
                       })
                   .build(std::move(context.value()));
    EXPECT_TRUE(app.ok());
    return std::move(app.value());
  }

  LaunchInputs launch_inputs() {
    // Each build gets a free port for the local service; a test that sets network_addresses_
    // replaces how the machine's addresses are found.
    LaunchInputs inputs = tree_.inputs(testing::free_port());
    if (network_addresses_) inputs.network_addresses = network_addresses_;
    return inputs;
  }

  // The log file is named after the configuration's product name, which both editions share.
  std::string log_text() { return testing::read_text(paths_.log_dir / "Tobaro Cloud.log"); }

  TempDir home_;
  testing::LauncherTree tree_;  // no backend unless a test installs one
  AppPaths paths_;
  EngineOptions options_;
  FakeEngine* engine_ = nullptr;
  std::function<std::vector<std::string>()> network_addresses_;
};

TEST_F(AppTest, SetupRunsAfterTheWindowExistsAndBeforeTheLoop) {
  std::vector<std::string> seen_by_setup;
  // Copies the events as setup sees them, which shows the window was sized, configured, shown and
  // navigated before setup, while run comes only after it.
  auto app = build([&](App& a) -> noresult {
    seen_by_setup = engine_->events;
    return setup_application(a);
  });
  auto status = app->run(&on_run_event);
  ASSERT_TRUE(status.ok());

  EXPECT_EQ(engine_->title, "Tobaro-Irvel");
  // The sizes come from the configuration: 1340x840 with SizeHint none (0), then the 900x600
  // minimum with SizeHint min (1); the start page then loads on the application scheme.
  const std::vector<std::string> window_ready = {"size 1340x840 0", "size 900x600 1", "configure",
                                                 "show", "navigate tobaro://localhost/index.html"};
  EXPECT_EQ(seen_by_setup, window_ready);
  EXPECT_EQ(engine_->events.back(), "run");

  // Bridge first, then the four global API scripts in order.
  ASSERT_EQ(engine_->scripts.size(), 5u);
  EXPECT_EQ(engine_->scripts[0], bridge_script());
  EXPECT_NE(engine_->scripts[1].find("\"window\""), std::string::npos);
  EXPECT_NE(engine_->scripts[2].find("log.log"), std::string::npos);
  EXPECT_NE(engine_->scripts[3].find("process.restart"), std::string::npos);
  EXPECT_NE(engine_->scripts[4].find("updater.download_and_install"), std::string::npos);

  EXPECT_TRUE(app->has_plugin("log") && app->has_plugin("updater") && app->has_plugin("process"));
  EXPECT_NE(app->state().try_get<BackendProcess>(), nullptr);
  EXPECT_EQ(options_.scheme, "tobaro");
  // There is no HOME, so the webview data falls back under the temporary home.
  EXPECT_EQ(options_.data_dir, home_.path() / "com.tobaro.standalone/webview/data");
  EXPECT_FALSE(options_.developer_extras);
}

TEST_F(AppTest, TheUpdaterWorksOnTheInstallationAndKeepsItsDownloadsWithTheUsersData) {
  auto app = build(&setup_application);
  // Planted before run so the check below shows that start-up clears a leftover partial file from
  // the download directory.
  const fs::path stale = paths_.data_dir / "updates" / "tobaro-4.5.0-0.tar.gz.part";
  testing::write_text(stale, "cut short by the last run");
  ASSERT_TRUE(app->run(&on_run_event).ok());

  UpdaterSettings settings = updater_settings_for(*app);
  // The updater installs over the resource directory and the running program, but downloads into
  // the data directory, apart from the installation.
  EXPECT_EQ(settings.install.install_dir, *app->launch_inputs().resource_dir);
  EXPECT_EQ(settings.install.program_name, app->launch_inputs().executable->filename());
  EXPECT_EQ(settings.download_dir, paths_.data_dir / "updates");
  EXPECT_EQ(settings.current_version, "4.4.0");
  EXPECT_FALSE(fs::exists(stale)) << "a download cut short by the last run was kept";
}

TEST_F(AppTest, AFailedPluginRegistrationStopsStartUp) {
  auto app = build(&setup_application);
  // The log directory cannot be created: a file stands in its way.
  testing::write_text(paths_.log_dir, "not a directory");
  auto status = app->run(&on_run_event);
  ASSERT_FALSE(status.ok());
  // Registration fails on the log directory, so run stops before the loop: the engine never
  // records run, and no BackendProcess is placed in the state.
  EXPECT_NE(status.error().message.find("Extension log"), std::string::npos);
  EXPECT_EQ(std::count(engine_->events.begin(), engine_->events.end(), "run"), 0);
  EXPECT_EQ(app->state().try_get<BackendProcess>(), nullptr);
}

TEST_F(AppTest, ThePageReachesWindowCommandsAndNothingElse) {
  auto app = build(&setup_application);
  // The engine calls during_run while run() is on its loop; page.call sends one bridge message and
  // returns the command's answer.
  engine_->during_run = [](FakeEngine& page) {
    // is_maximized reads the state that maximize changes, so false and then true shows the command
    // reached the window.
    auto maximized = page.call(R"({"command":"window.is_maximized","args":{"label":"main"}})");
    ASSERT_TRUE(maximized.ok());
    EXPECT_EQ(maximized.value(), json(false));
    ASSERT_TRUE(page.call(R"({"command":"window.maximize","args":{"label":"main"}})").ok());
    EXPECT_EQ(page.call(R"({"command":"window.is_maximized","args":{"label":"main"}})").value(),
              json(true));
    EXPECT_EQ(page.call(R"({"command":"app.version"})").value(), json("4.4.0"));
    EXPECT_EQ(page.call(R"({"command":"app.name"})").value(), json("Tobaro Cloud"));

    // The process plugin does handle process.exit; the allow-list still refuses it.
    auto exit = page.call(R"({"command":"process.exit","args":{"code":3}})");
    ASSERT_FALSE(exit.ok());
    EXPECT_EQ(exit.error().message, "Commande non autorisée : process.exit");
    EXPECT_EQ(page.terminations, 0);

    // The second argument is the sending page's URI; a page outside the trusted origin is refused
    // before any command runs.
    auto foreign = page.call(R"({"command":"app.name"})", "https://example.com/");
    ASSERT_FALSE(foreign.ok());
    EXPECT_EQ(foreign.error().message, "Origine non autorisée");

    // Scheme requests are answered from the asset table: the root gives the start page, and an
    // unknown path gives 404.
    SchemeResponse start = page.request("/");
    EXPECT_EQ(start.status, 200);
    EXPECT_NE(start.body.find("<!doctype html>"), std::string::npos);
    EXPECT_EQ(page.request("/nope.js").status, 404);
  };
  ASSERT_TRUE(app->run(&on_run_event).ok());
}

TEST_F(AppTest, OnlyAValidPdfReachesThePrinterAndItsOutcomeReachesThePage) {
  auto app = build(&setup_application);
  engine_->during_run = [](FakeEngine& page) {
    // "%PDF-1.4\n%%EOF\n"
    const std::string pdf = R"("data":"JVBERi0xLjQKJSVFT0YK")";
    auto printed =
        page.call(R"({"command":"document.print_pdf","args":{)" + pdf + R"(,"title":"Facture"}})");
    ASSERT_TRUE(printed.ok()) << printed.error().message;
    EXPECT_EQ(printed.value(), json::parse(R"({"printed":true})"));
    ASSERT_EQ(page.printed.size(), 1u);
    EXPECT_EQ(page.printed[0].first, "%PDF-1.4\n%%EOF\n");
    EXPECT_EQ(page.printed[0].second, "Facture");

    page.print_outcome = false;  // the user closed the dialog
    EXPECT_EQ(page.call(R"({"command":"document.print_pdf","args":{)" + pdf + "}}").value(),
              json::parse(R"({"printed":false})"));

    // A print_outcome holding an error becomes the command's error, and the host logs it as a
    // failed print.
    page.print_outcome = fail("Imprimante hors ligne");
    auto broken = page.call(R"({"command":"document.print_pdf","args":{)" + pdf + "}}");
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().message, "Imprimante hors ligne");

    // Not a PDF: refused before the printer sees it.
    auto html =
        page.call(R"({"command":"document.print_pdf","args":{"data":"PGh0bWw+aGVsbG88L2h0bWw+"}})");
    ASSERT_FALSE(html.ok());
    EXPECT_EQ(html.error().message, "Le document à imprimer n'est pas un PDF");
    // Only the three PDF calls above reached the printer; the non-PDF data was checked first.
    EXPECT_EQ(page.printed.size(), 3u);

    auto foreign = page.call(R"({"command":"document.print_pdf","args":{)" + pdf + "}}",
                             "https://example.com/");
    ASSERT_FALSE(foreign.ok());
    // A foreign page is refused before printing as well, so the count stays at three.
    EXPECT_EQ(page.printed.size(), 3u);
  };
  ASSERT_TRUE(app->run(&on_run_event).ok());
  // The log keeps a printer failure apart from a refused document.
  const std::string log = log_text();
  EXPECT_NE(log.find("Impression impossible : Imprimante hors ligne"), std::string::npos) << log;
  EXPECT_NE(log.find("Impression refusée : Le document à imprimer n'est pas un PDF"),
            std::string::npos)
      << log;
}

TEST_F(AppTest, ClosingTheWindowIsAnExitRequestThatStopsTheServer) {
  pid_t server = -1;
  auto app = build([&](App& a) -> noresult {
    if (auto r = setup_application(a); !r) return r;
    // Stands in for the launcher: a real child in the slot.
    auto child = ChildProcess::spawn({"sleep", "30"});
    if (!child) return child.error();
    server = child->id();
    // Puts the child in the BackendProcess slot under its lock, so the exit path has a live
    // process to stop.
    a.state().try_get<BackendProcess>()->lock()->put(std::move(child.value()));
    return {};
  });
  std::vector<RunEvent> events;
  engine_->during_run = [](FakeEngine& page) {
    // Loading twice checks that only one finished load writes its load-time line.
    page.finish_load("tobaro://localhost/index.html");
    page.finish_load("tobaro://localhost/index.html");
    // The close command and a second close from the window manager each raise exit_requested; the
    // server is stopped once, and the run ends with exit and status 0.
    ASSERT_TRUE(page.call(R"({"command":"window.close","args":{"label":"main"}})").ok());
    page.press_close();  // the window manager asks again
  };
  auto status = app->run([&](App& a, RunEvent e) {
    events.push_back(e);
    on_run_event(a, e);
  });
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status.value(), 0);
  EXPECT_EQ(events, (std::vector<RunEvent>{RunEvent::ready, RunEvent::exit_requested,
                                           RunEvent::exit_requested, RunEvent::exit}));
  EXPECT_TRUE(testing::is_gone(server));
  EXPECT_GE(engine_->terminations, 1);

  std::string log = log_text();
  // Counts every occurrence, stepping one past each match so that none is skipped.
  auto count = [&](const std::string& needle) {
    std::size_t n = 0;
    for (auto pos = log.find(needle); pos != std::string::npos; pos = log.find(needle, pos + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("[app_lib][INFO] Arrêt du serveur PHP embarqué..."), 1u) << log;
  EXPECT_EQ(count("[app_lib][INFO] Page chargée en "), 1u) << log;
}

TEST_F(AppTest, WithAnEmptySlotQuittingLogsNothingAboutTheServer) {
  auto app = build(&setup_application);
  // With the slot empty there is no process to stop, so no stop line is written.
  engine_->during_run = [](FakeEngine& page) { page.press_close(); };
  auto status = app->run(&on_run_event);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status.value(), 0);
  EXPECT_EQ(log_text().find("Arrêt"), std::string::npos);
}

TEST_F(AppTest, TheSetupHookStartsTheLocalServiceAndTheExitRequestStopsIt) {
  // Skips when the launcher tree has no service binary to install.
  if (!tree_.install_service()) GTEST_SKIP() << "tobaro-server is not built";
  auto app = build(&setup_application);
  pid_t server = -1;
  std::uint16_t port = app->launch_inputs().port;
  engine_->during_run = [&](FakeEngine& page) {
    {
      // The braces release the slot lock before the page presses close.
      auto slot = app->state().try_get<BackendProcess>()->lock();
      ASSERT_TRUE(slot.ok() && slot->slot().has_value());
      EXPECT_EQ(slot->kind(), BackendKind::native);
      server = slot->slot()->id();
    }
    auto health = testing::http_get(port, "/api/health");
    ASSERT_TRUE(health.has_value());
    EXPECT_EQ(health->status, 200);
    // Close is requested twice, yet the checks below accept only one stop line.
    page.press_close();
    page.press_close();
  };
  ASSERT_TRUE(app->run(&on_run_event).ok());
  EXPECT_TRUE(testing::is_gone(server));
  EXPECT_FALSE(testing::http_get(port, "/api/health").has_value());

  std::string log = log_text();
  const std::string stop_line = "[app_lib][INFO] Arrêt du serveur local embarqué...\n";
  auto stop = log.find(stop_line);
  ASSERT_NE(stop, std::string::npos) << log;
  EXPECT_EQ(log.find("Arrêt du serveur", stop + stop_line.size()), std::string::npos) << log;
  // The launcher's lines reach the logging facility too.
  EXPECT_NE(log.find("[app_lib][INFO] Serveur local écoute avec succès sur 127.0.0.1:" +
                     std::to_string(port) + "."),
            std::string::npos)
      << log;

  // The initialisation thread outlives the application; let it finish
  // before the tree goes.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // rfind at position 0 is a prefix test on each line of the data log.
  auto initialised = [&] {
    for (const auto& line : tree_.data_log()) {
      if (line.rfind("Statut tobaro:init-standalone", 0) == 0) return true;
    }
    return false;
  };
  // Polls every 20 ms for at most 30 seconds, up to about 1500 checks.
  while (!initialised() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(initialised());
}

// "Partager la caisse sur le réseau local" from the page, through the bridge
// as the interface calls it: the service restarts on every address (127.0.0.7
// stands for the machine's network address) and serves the interface's
// files there, the window staying as it is; a wrong value or a page of
// another origin changes nothing; the exit stops the restarted service.
TEST_F(AppTest, ThePageSwitchesTheNetworkShareLiveAndNothingElseDoes) {
  if (!tree_.install_service()) GTEST_SKIP() << "tobaro-server is not built";
  // Gives the service an interface page to serve on the shared address.
  fs::create_directories(tree_.app() / "web");
  testing::write_text(tree_.app() / "web" / "index.html", "<!doctype html><app-root></app-root>");
  // The address in the share answer is built from this single network address and the launch port.
  network_addresses_ = [] { return std::vector<std::string>{"127.0.0.7"}; };
  auto app = build(&setup_application);
  const std::uint16_t port = app->launch_inputs().port;
  const std::string address = "http://127.0.0.7:" + std::to_string(port) + "/";
  const std::string set = R"({"command":"network.set_share","args":{"shared":true}})";
  pid_t restarted = -1;
  engine_->during_run = [&](FakeEngine& page) {
    EXPECT_EQ(page.call(R"({"command":"network.share_status"})").value(),
              json({{"available", true}, {"shared", false}, {"address", nullptr}}));
    const std::string wrong =
        "Partage sur le réseau local : valeur attendue true ou false pour « shared ».";
    // A string, a number, an empty args object and no args at all each get the same refusal.
    for (const char* bad :
         {R"({"command":"network.set_share","args":{"shared":"oui"}})",
          R"({"command":"network.set_share","args":{"shared":1}})",
          R"({"command":"network.set_share","args":{}})", R"({"command":"network.set_share"})"}) {
      auto refused = page.call(bad);
      ASSERT_FALSE(refused.ok()) << bad;
      EXPECT_EQ(refused.error().message, wrong) << bad;
    }
    // The interface the service serves to the other tills has no way into the host.
    auto foreign = page.call(set, "http://127.0.0.1:" + std::to_string(port) + "/index.html");
    ASSERT_FALSE(foreign.ok());
    EXPECT_EQ(foreign.error().message, "Origine non autorisée");
    EXPECT_FALSE(testing::http_get(port, "/", "127.0.0.7").has_value());
    EXPECT_FALSE(read_network_share(tree_.data()));

    // Turning sharing on restarts the service, so this call gets a 20-second wait. Its answer
    // reports the address, matches share_status afterwards and is saved in the data directory.
    auto shared = page.call(set, "tobaro://localhost/index.html", std::chrono::seconds(20));
    ASSERT_TRUE(shared.ok()) << shared.error().message;
    EXPECT_EQ(shared.value(), json({{"available", true}, {"shared", true}, {"address", address}}));
    EXPECT_EQ(page.call(R"({"command":"network.share_status"})").value(), shared.value());
    EXPECT_TRUE(read_network_share(tree_.data()));
    // The request that failed before sharing now succeeds and returns the page written above.
    auto index = testing::http_get(port, "/", "127.0.0.7");
    ASSERT_TRUE(index.has_value());
    EXPECT_NE(index->body.find("<app-root>"), std::string::npos) << index->body;
    {
      auto slot = app->state().try_get<BackendProcess>()->lock();
      ASSERT_TRUE(slot.ok() && slot->slot().has_value());
      // Records the restarted process so the test can check after exit that it was stopped.
      restarted = slot->slot()->id();
    }
    page.press_close();
  };
  ASSERT_TRUE(app->run(&on_run_event).ok());
  EXPECT_TRUE(testing::is_gone(restarted));
  EXPECT_FALSE(testing::http_get(port, "/api/health").has_value());
  // No navigation was recorded after run, so sharing never reloaded the window.
  EXPECT_EQ(engine_->events.back(), "run") << "the window was never reloaded";
}

TEST_F(AppTest, WithoutALocalServiceOfOursTheShareIsUnavailable) {
  // Setup finds no service binary in the tree, so sharing reports unavailable and refuses to turn
  // on.
  auto app = build(&setup_application);  // no backend in the tree
  engine_->during_run = [](FakeEngine& page) {
    EXPECT_EQ(page.call(R"({"command":"network.share_status"})").value(),
              json({{"available", false}, {"shared", false}, {"address", nullptr}}));
    auto refused = page.call(R"({"command":"network.set_share","args":{"shared":true}})");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              "Le partage sur le réseau local demande le service local de Tobaro, absent de "
              "cette installation.");
    page.press_close();
  };
  ASSERT_TRUE(app->run(&on_run_event).ok());
}

TEST(AppContext, OnlyTheEditionWithALocalServiceLetsThePageShareIt) {
  // Only the standalone edition's permissions allow both share commands; the cloud edition refuses
  // them.
  for (Edition edition : {Edition::standalone, Edition::cloud}) {
    auto context = build_app_context(edition, generated::tobaro_fixture_assets());
    ASSERT_TRUE(context.ok());
    const bool local = edition == Edition::standalone;
    EXPECT_EQ(context->permissions.allows("network.share_status"), local);
    EXPECT_EQ(context->permissions.allows("network.set_share"), local);
  }
}

TEST(AppBuilder, ReportsAWindowThatCannotBeCreated) {
  auto context = build_app_context(Edition::cloud, generated::tobaro_fixture_assets());
  // The factory's error message comes back unchanged from build, and no App is made.
  auto app = AppBuilder()
                 .engine_factory([](const EngineOptions&) -> result<std::unique_ptr<Engine>> {
                   return fail("Affichage indisponible");
                 })
                 .build(std::move(context.value()));
  ASSERT_FALSE(app.ok());
  EXPECT_EQ(app.error().message, "Affichage indisponible");
}

// The window's links: the interface and the local service stay in the
// application; the web goes to the desktop's opener (a recording stand-in
// first on PATH here) and is logged; other schemes are refused and logged.
TEST_F(AppTest, LinksLeavingTheApplicationAreOpenedOrRefusedAndLogged) {
  TempDir stub;
  const fs::path record = stub.path() / "opened.txt";
  // A shell script named like the opener appends its first argument to the record file; placed
  // first on PATH, it receives the address the application hands on.
  testing::write_text(stub.path() / "xdg-open",
                      "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + record.string() + "\"\n");
  fs::permissions(stub.path() / "xdg-open", fs::perms::owner_all);
  // PATH is saved here and restored right after run, before any assertion can return early.
  const std::string saved = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", (stub.path().string() + ":" + saved).c_str(), 1);

  auto app = build(&setup_application);
  ASSERT_EQ(options_.links.app_origin, "tobaro://localhost");
  ASSERT_EQ(options_.links.service_origins.size(), 1u);
  // The one service origin is the local service on the launch port.
  const std::string service = options_.links.service_origins[0];
  EXPECT_TRUE(service.starts_with("http://127.0.0.1:")) << service;

  std::vector<LinkDestination> seen;
  engine_->during_run = [&](FakeEngine& engine) {
    // Traced through route_link: the app-origin page and the service path stay in_app, the https
    // address goes to the system browser, and the file scheme is refused.
    for (const std::string& url :
         {std::string("tobaro://localhost/index.html"), service + "/api/pdf/facture-3.pdf",
          std::string("https://wa.me/message/TOBAROSUPPORT"), std::string("file:///etc/shadow")}) {
      seen.push_back(engine.open_link(url));
    }
    engine.press_close();
  };
  auto status = app->run(&on_run_event);
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(status.ok());

  EXPECT_EQ(seen, (std::vector<LinkDestination>{LinkDestination::in_app, LinkDestination::in_app,
                                                LinkDestination::system_browser,
                                                LinkDestination::refused}));
  // The opener runs detached, so the record is polled every 20 ms for up to 5 seconds (250 tries).
  for (int i = 0; i < 250 && testing::read_text(record).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(testing::read_text(record), "https://wa.me/message/TOBAROSUPPORT\n");
  const std::string log = log_text();
  // Opened links are logged at INFO and refused ones at WARN; in-app links are not logged at all.
  EXPECT_NE(log.find("[app_lib][INFO] Lien ouvert dans le navigateur du système : "
                     "https://wa.me/message/TOBAROSUPPORT"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[app_lib][WARN] Lien refusé : file:///etc/shadow"), std::string::npos) << log;
  EXPECT_EQ(log.find("tobaro://localhost/index.html"), std::string::npos) << log;
}

}  // namespace
}  // namespace tobaro
