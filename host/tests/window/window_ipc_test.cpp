// The real window shell (GTK + WebKit) on the fixture interface, driven from
// inside the page. Runs under x_session.sh (Xvfb + openbox).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "lib/app/app.h"
#include "lib/app/app_setup.h"
#include "lib/app/exit_handler.h"
#include "lib/backend/backend_process.h"
#include "lib/window/platform_engine.h"
#include "support/launcher_tree.h"
#include "support/loopback.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace tobaro::generated {
// The tests run the fixture application in its real window and read the page's answers through
// run_app. run_app builds the app with the product setup plus a hook that makes sure the backend
// slot holds a process and records its pid. It then schedules a probe on the engine: the probe
// waits for the fixture page, runs the given checks, and on a usable answer asks the page to close
// the main window, which ends run(). A watchdog thread requests exit with status 1 after 30 s.
// Tests then check the page's answer, the exit status, whether the recorded pid is gone, and the
// log.
AssetTable tobaro_fixture_assets();
}

namespace tobaro {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Waits for the fixture page to be ready, then runs `checks` (an async
// function body) and answers its value. Until the start page has replaced
// the initial blank page the probe answers {"pending": true} and is retried.
std::string probe(const std::string& checks) {
  // Once on the interface, the probe waits for body[data-ready] up to 250 × 20 ms, about 5 s.
  // After that the checks run anyway, so a page that never became ready shows up in the answer
  // instead of timing out. `refusal` gives "accepted" for a promise that resolves, and otherwise
  // the rejection's message.
  return R"JS(
    if (!location.href.startsWith("tobaro://localhost/")) return { pending: true };
    for (let i = 0; i < 250 && document.body?.dataset.ready !== "true"; i++) {
      await new Promise((r) => setTimeout(r, 20));
    }
    const api = window.__TOBARO__;
    const refusal = async (promise) => {
      try { await promise; return "accepted"; }
      catch (e) { return e instanceof Error ? e.message : "not an Error: " + String(e); }
    };
  )JS" + checks;
}

struct Outcome {
  json page;
  // status stays -1 when the build fails or run() returns an error; server stays -1 until the
  // setup hook records a pid.
  int status = -1;
  pid_t server = -1;
  std::string log;
  bool timed_out = false;
  std::string last_error;  // the probe's last failure, for the timeout message
};

// Runs the application with the product's setup, evaluates `checks` in the
// page, then closes the window from the page, as the title bar's close
// button does. When the tree holds no backend, a stand-in child is put in
// the backend slot so the exit path still has a process to stop.
Outcome run_app(const AppPaths& paths, const std::string& checks, const LaunchInputs& launch) {
  Outcome outcome;
  auto context = build_app_context(Edition::standalone, generated::tobaro_fixture_assets());
  EXPECT_TRUE(context.ok());
  auto app = AppBuilder()
                 // No release service: nothing here may leave the machine.
                 .update_source(UpdateSource{})
                 .setup([&](App& a) -> noresult {
                   // The product setup runs first. Its failure is returned as is and ends the
                   // build.
                   if (auto r = setup_application(a); !r) return r;
                   auto slot = a.state().try_get<BackendProcess>()->lock();
                   if (!slot->slot()) {
                     auto child = ChildProcess::spawn({"sleep", "30"});
                     if (!child) return child.error();
                     slot->put(std::move(child.value()));
                   }
                   // The pid is kept so the test can check afterwards that the exit path stopped
                   // this process.
                   outcome.server = slot->slot()->id();
                   return {};
                 })
                 .paths(paths)
                 .launch_inputs(launch)
                 .engine_factory(&create_platform_engine)
                 .build(std::move(context.value()));
  if (!app) {
    ADD_FAILURE() << app.error().message;
    return outcome;
  }
  App& running = *app.value();

  // A std::function, so the callback can dispatch the same attempt again. It is captured by
  // reference and stays alive until run() has returned.
  std::function<void()> attempt = [&] {
    running.engine().evaluate(probe(checks), [&](result<std::string> value) {
      // Parsing with exceptions off turns malformed text into a discarded value instead of
      // throwing.
      json page = value ? json::parse(value.value(), nullptr, false) : json();
      if (!value) outcome.last_error = value.error().message;
      // An eval error, unparsable text or {"pending": true} each dispatch another attempt at once.
      // Only the watchdog ends a page that never answers.
      if (!value || page.is_discarded() || page.value("pending", false)) {
        running.engine().dispatch(attempt);  // the start page is not there yet
        return;
      }
      outcome.page = std::move(page);
      // Closing "main" from the page takes the same exit path as the title bar's close button.
      running.engine().eval(R"(window.__TOBARO__.window.close("main"))");
    });
  };
  running.engine().dispatch(attempt);

  // Never hang the suite on a page that does not answer.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  // The predicate covers both a spurious wakeup and a notify that arrives before the wait starts.
  // On timeout, the exit is requested on the engine's own thread through dispatch.
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!done.wait_for(lock, 30s, [&] { return finished; })) {
      outcome.timed_out = true;
      running.engine().dispatch([&] { running.request_exit(1); });
    }
  });
  auto status = running.run(&on_run_event);
  {
    // finished is set under the mutex before notifying, so the watchdog sees it. The join comes
    // before outcome is read, since the watchdog may write timed_out.
    std::lock_guard lock(mutex);
    finished = true;
  }
  done.notify_one();
  watchdog.join();

  outcome.status = status ? status.value() : -1;
  app.value().reset();
  outcome.log = testing::read_text(paths.log_dir / "Tobaro Cloud.log");
  return outcome;
}

// No variable is looked up, so the paths depend only on `home`. Two runs given the same home share
// one data location.
AppPaths paths_under(const std::filesystem::path& home) {
  return resolve_app_paths(
      OsFamily::linux, [](std::string_view) { return std::nullopt; }, "com.tobaro.standalone",
      home);
}

TEST(HostWindow, PageBridgeAllowListAssetsAndExitPath) {
  testing::TempDir home;
  testing::LauncherTree tree;
  Outcome run = run_app(paths_under(home.path()), R"JS(
    return {
      ready: document.body?.dataset.ready === "true",
      status: document.getElementById("status")?.textContent,
      secure: window.isSecureContext,
      namespaces: Object.keys(api || {}).sort(),
      restart: await refusal(api.invoke("process.restart")),
      relaunch: await refusal(api.process.relaunch()),
      exit: await refusal(api.invoke("process.exit", { code: 0 })),
      log: await refusal(api.log.info("x")),
      updater: await api.updater.check(),
      unknownUpdate: await refusal(api.updater.downloadAndInstall(99)),
      noUpdate: await refusal(api.updater.install()),
      unknown: await refusal(api.invoke("fs.read_file", { path: "/etc/passwd" })),
      otherWindow: await refusal(api.invoke("window.is_maximized", { label: "other" })),
      maximized: await api.invoke("window.is_maximized", { label: "main" }),
      viaNamespace: await api.window.isMaximized(),
      version: await api.app.getVersion(),
      missing: (await fetch("/missing-ABC.js")).status,
      root: (await fetch("/")).headers.get("content-type"),
      json: await (await fetch("data/boutique.json")).json(),
    };
  )JS",
                        tree.inputs(testing::free_port()));

  ASSERT_FALSE(run.timed_out) << "the page never answered: " << run.last_error;
  const json& page = run.page;
  EXPECT_EQ(page["ready"], true) << page.dump();
  EXPECT_EQ(page["status"], "Boutique Marché de Médina : 125000 FCFA");
  EXPECT_EQ(page["secure"], true);
  // The page sorts the keys itself, so this comparison does not depend on their order.
  EXPECT_EQ(page["namespaces"], json::parse(R"(["app","event","image","invoke","log","menu","path",
                                               "process","tray","updater","webview","window"])"));
  EXPECT_EQ(page["restart"], "Commande non autorisée : process.restart");
  // relaunch() is refused under the name process.restart, the same command as the direct invoke.
  EXPECT_EQ(page["relaunch"], "Commande non autorisée : process.restart");
  EXPECT_EQ(page["exit"], "Commande non autorisée : process.exit");
  // log.info goes through the log.log command, which is refused here.
  EXPECT_EQ(page["log"], "Commande non autorisée : log.log");
  EXPECT_EQ(page["updater"], nullptr) << "no release service: no offer";
  EXPECT_EQ(page["unknownUpdate"], "Mise à jour inconnue");
  EXPECT_EQ(page["noUpdate"], "Mise à jour non précisée");
  EXPECT_EQ(page["unknown"], "Commande non autorisée : fs.read_file");
  EXPECT_EQ(page["otherWindow"], "Fenêtre non autorisée : other");
  EXPECT_EQ(page["maximized"], false);
  EXPECT_EQ(page["viaNamespace"], false);
  EXPECT_EQ(page["version"], "4.4.0");
  EXPECT_EQ(page["missing"], 404);
  EXPECT_EQ(page["root"], "text/html; charset=utf-8");
  EXPECT_EQ(page["json"]["solde"], 125000);

  // Closed from the page: exit request, server stopped, clean status.
  EXPECT_EQ(run.status, 0);
  // Holds whichever process the setup hook recorded: the tree's backend or the sleep child.
  EXPECT_TRUE(testing::is_gone(run.server));
  EXPECT_NE(run.log.find("[app_lib][INFO] Page chargée en "), std::string::npos) << run.log;
  auto stop = run.log.find(kBackendStopMessage);
  EXPECT_NE(stop, std::string::npos) << run.log;
  // Searching again from just past the first match finds nothing, so the stop message appears
  // exactly once.
  EXPECT_EQ(run.log.find(kBackendStopMessage, stop + 1), std::string::npos);
}

TEST(HostWindow, WebStoragePersistsAcrossRuns) {
  testing::TempDir home;
  testing::LauncherTree tree;
  AppPaths paths = paths_under(home.path());
  // onupgradeneeded fires only when version 1 is created, and it creates the "ventes" store. The
  // answer is sent only after the write transaction completes.
  Outcome first = run_app(paths, R"JS(
    localStorage.setItem("tb_theme_mode", "sombre");
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open("tobaro_probe", 1);
      open.onupgradeneeded = () => open.result.createObjectStore("ventes", { keyPath: "id" });
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    await new Promise((resolve, reject) => {
      const tx = db.transaction("ventes", "readwrite");
      tx.objectStore("ventes").put({ id: 1, montant_total: 12500 });
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
    });
    db.close();
    return { stored: true };
  )JS",
                          tree.inputs(testing::free_port()));
  ASSERT_FALSE(first.timed_out) << first.last_error;
  ASSERT_EQ(first.page["stored"], true);

  // The second run opens version 1 without an upgrade handler and reads record 1. Both values come
  // back only if the first run's storage was kept under the same paths.
  Outcome second = run_app(paths, R"JS(
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open("tobaro_probe", 1);
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    const sale = await new Promise((resolve, reject) => {
      const get = db.transaction("ventes").objectStore("ventes").get(1);
      get.onsuccess = () => resolve(get.result);
      get.onerror = () => reject(get.error);
    });
    return { theme: localStorage.getItem("tb_theme_mode"), sale };
  )JS",
                           tree.inputs(testing::free_port()));
  ASSERT_FALSE(second.timed_out) << second.last_error;
  EXPECT_EQ(second.page["theme"], "sombre");
  EXPECT_EQ(second.page["sale"]["montant_total"], 12500);
}

TEST(HostWindow, ThePageReachesTheLocalServiceAndQuittingStopsIt) {
  testing::TempDir home;
  testing::LauncherTree tree;
  // install_service failing skips the test instead of failing it.
  if (!tree.install_service()) GTEST_SKIP() << "tobaro-server is not built";
  const std::uint16_t port = testing::free_port();
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  // The page fetches the local service on the same loopback port given to the tree's launch
  // inputs.
  Outcome run = run_app(paths_under(home.path()), R"JS(
    const health = await fetch(")JS" + base + R"JS(/api/health");
    return { status: health.status, body: await health.json() };
  )JS",
                        tree.inputs(port));

  ASSERT_FALSE(run.timed_out) << "the page never answered: " << run.last_error;
  EXPECT_EQ(run.page["status"], 200) << run.page.dump();
  EXPECT_EQ(run.page["body"]["status"], "ok") << run.page.dump();
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(testing::is_gone(run.server)) << "the service outlived the window";
  // No answer on the port after exit means nothing is listening there any more.
  EXPECT_FALSE(testing::http_get(port, "/api/health").has_value());
  auto stop = run.log.find(kLocalServiceStopMessage);
  EXPECT_NE(stop, std::string::npos) << run.log;
  // No line containing "Arrêt du serveur" may follow the first stop message.
  EXPECT_EQ(run.log.find("Arrêt du serveur", stop + 1), std::string::npos) << run.log;

  // Let the detached initialisation finish before the tree goes.
  auto end = std::chrono::steady_clock::now() + 30s;
  // Polls every 20 ms for "Statut " in the startup log, giving up after 30 s without any
  // assertion.
  while (std::chrono::steady_clock::now() < end &&
         testing::read_text(tree.data() / "logs" / "tobaro_startup.log").find("Statut ") ==
             std::string::npos) {
    std::this_thread::sleep_for(20ms);
  }
}

}  // namespace
}  // namespace tobaro
