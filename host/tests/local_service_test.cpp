// Switching the network share while the program runs: the order of a
// restart (setting recorded, old service stopped and reaped, new one started
// with the new arguments, port probed), with small shell children standing
// in for the service; then the real service restarted live.

#include "lib/backend/local_service.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "lib/backend/backend_launcher.h"
#include "lib/backend/network_share.h"
#include "lib/config/app_config.h"
#include "support/launcher_tree.h"
#include "support/loopback.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace tobaro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

bool has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

bool contains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// A stand-in service: on SIGTERM it takes a moment (its last writes), leaves
// a mark, then ends. `stubborn` ignores SIGTERM altogether.
ChildProcess stand_in(const fs::path& mark, bool stubborn = false) {
  const std::string on_term =
      stubborn ? "trap '' TERM"
               : "trap 'sleep 0.2; echo fini > \"" + mark.string() + "\"; exit 0' TERM";
  auto child = ChildProcess::spawn({"/bin/sh", "-c", on_term + "; while :; do sleep 0.05; done"});
  EXPECT_TRUE(child.ok());
  // Give the shell the time to set its trap before anyone signals it.
  std::this_thread::sleep_for(100ms);
  return std::move(child.value());
}

// What one restart did, in order.
struct Journal {
  std::mutex mutex;
  std::vector<std::string> steps;
  std::vector<std::vector<std::string>> started;  // argv of each start
  std::vector<std::string> log;
  void add(std::string step) {
    std::lock_guard lock(mutex);
    steps.push_back(std::move(step));
  }
};

class LocalServiceTest : public ::testing::Test {
 protected:
  ServiceRecipe recipe() const {
    ServiceRecipe r;
    r.backend = BackendDir{dir_.path() / "backend", BackendKind::native};
    r.layout = DataLayout::under(dir_.path() / "data");
    r.port = 8001;
    r.web_root = dir_.path() / "web";
    return r;
  }

  // Records each step; a start runs another stand-in (or fails when told to).
  ServiceRuntime runtime() {
    ServiceRuntime rt;
    rt.spawn = [this](const ChildCommand& command) -> result<ChildProcess> {
      journal_.add("start" + std::string(testing::is_running(old_pid_) ? " (old running)" : ""));
      {
        std::lock_guard lock(journal_.mutex);
        journal_.started.push_back(command.argv);
      }
      if (!spawn_error_.empty()) return fail(spawn_error_);
      return stand_in(dir_.path() / "new-mark");
    };
    rt.answers = [this](std::uint16_t) {
      journal_.add("probe");
      return port_answers_;
    };
    rt.network_addresses = [this] { return addresses_; };
    rt.record = [this](bool shared) -> noresult {
      journal_.add(shared ? "record oui" : "record non");
      if (!record_error_.empty()) return fail(record_error_);
      return {};
    };
    rt.stop_grace = 2s;
    return rt;
  }

  LocalService::Log log() {
    return [this](std::string_view line) {
      std::lock_guard lock(journal_.mutex);
      journal_.log.emplace_back(line);
    };
  }

  static result<ShareState> switch_to(LocalService& service, bool shared) {
    std::promise<result<ShareState>> answered;
    service.set_shared(shared, [&](result<ShareState> r) { answered.set_value(std::move(r)); });
    auto future = answered.get_future();
    if (future.wait_for(20s) != std::future_status::ready) return fail("pas de réponse");
    return future.get();
  }

  pid_t running_pid(BackendProcess& slot) {
    auto guard = slot.lock();
    return guard && guard->slot() ? guard->slot()->id() : -1;
  }

  void TearDown() override {
    for (pid_t pid : leftovers_) testing::reap(pid);
  }

  TempDir dir_;
  Journal journal_;
  pid_t old_pid_ = -1;
  std::vector<std::string> addresses_ = {"41.82.10.5", "192.168.1.20"};  // the shop's one wins
  bool port_answers_ = true;
  std::string spawn_error_;
  std::string record_error_;
  std::vector<pid_t> leftovers_;
};

TEST_F(LocalServiceTest, SharingRecordsStopsTheOldServiceThenStartsItOnEveryAddress) {
  BackendProcess slot(stand_in(dir_.path() / "old-mark"), BackendKind::native);
  old_pid_ = running_pid(slot);
  LocalService service(recipe(), ShareState{}, slot, runtime(), log());

  auto shared = switch_to(service, true);
  ASSERT_TRUE(shared.ok()) << shared.error().message;
  EXPECT_TRUE(shared->shared);
  EXPECT_EQ(shared->address, "http://192.168.1.20:8001/");
  // The old service had finished (its mark written) and was reaped before the new one started.
  EXPECT_EQ(journal_.steps, (std::vector<std::string>{"record oui", "start", "probe"}));
  EXPECT_EQ(testing::read_text(dir_.path() / "old-mark"), "fini\n");
  EXPECT_TRUE(testing::is_gone(old_pid_));

  const auto& argv = journal_.started.at(0);
  const std::string web = (dir_.path() / "web").string();
  EXPECT_EQ(std::vector<std::string>(argv.begin() + 1, argv.begin() + 5),
            (std::vector<std::string>{"serve", "--listen", "0.0.0.0:8001", "--allow-network"}));
  EXPECT_TRUE(has(argv, "http://192.168.1.20:8001")) << "public url";
  EXPECT_TRUE(has(argv, web)) << "web root";
  const pid_t first = running_pid(slot);
  ASSERT_GT(first, 0);
  EXPECT_NE(first, old_pid_);
  EXPECT_EQ(service.state().address, "http://192.168.1.20:8001/");
  EXPECT_TRUE(contains(journal_.log, "les autres caisses ouvrent http://192.168.1.20:8001/"));

  // And back: loopback only, nothing of the share left in the arguments.
  old_pid_ = first;
  auto local = switch_to(service, false);
  ASSERT_TRUE(local.ok()) << local.error().message;
  EXPECT_FALSE(local->shared);
  EXPECT_FALSE(local->address.has_value());
  const auto& back = journal_.started.at(1);
  EXPECT_EQ(back.at(3), "127.0.0.1:8001");
  EXPECT_FALSE(has(back, "--allow-network"));
  EXPECT_FALSE(has(back, web));
  EXPECT_TRUE(testing::is_gone(first));
  leftovers_.push_back(running_pid(slot));
}

TEST_F(LocalServiceTest, AServiceThatIgnoresTheStopRequestIsKilledAfterTheGrace) {
  BackendProcess slot(stand_in(dir_.path() / "old-mark", /*stubborn=*/true), BackendKind::native);
  old_pid_ = running_pid(slot);
  ServiceRuntime rt = runtime();
  rt.stop_grace = 300ms;
  LocalService service(recipe(), ShareState{}, slot, std::move(rt), log());

  ASSERT_TRUE(switch_to(service, true).ok());
  EXPECT_EQ(journal_.steps, (std::vector<std::string>{"record oui", "start", "probe"}));
  EXPECT_TRUE(testing::is_gone(old_pid_));
  EXPECT_TRUE(contains(journal_.log, "ne s'est pas arrêté de lui-même ; il a été tué"));
  leftovers_.push_back(running_pid(slot));
}

TEST_F(LocalServiceTest, WhatCannotGoThroughSaysWhyInFrench) {
  struct Case {
    const char* name;
    std::string record_error, spawn_error;
    bool answers;
    bool initially_shared;  // asking for the state already in force
    std::vector<std::string> steps;
    std::string error;  // empty: succeeds
    bool old_still_runs;
  };
  const std::vector<Case> cases = {
      {"same state", "", "", true, true, {}, "", true},
      {"setting not recorded",
       "disque plein",
       "",
       true,
       false,
       {"record oui"},
       "disque plein",
       true},
      {"cannot start",
       "",
       "exec: introuvable",
       true,
       false,
       {"record oui", "start"},
       "Le serveur local n'a pas pu redémarrer : exec: introuvable",
       false},
      {"never answers",
       "",
       "",
       false,
       false,
       {"record oui", "start", "probe"},
       "Le serveur local ne répond pas après son redémarrage.",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal_.steps.clear();
    record_error_ = c.record_error;
    spawn_error_ = c.spawn_error;
    port_answers_ = c.answers;
    BackendProcess slot(stand_in(dir_.path() / "old-mark"), BackendKind::native);
    const pid_t old = running_pid(slot);
    old_pid_ = old;
    {
      LocalService service(recipe(), ShareState{c.initially_shared, std::nullopt}, slot, runtime(),
                           log());
      auto outcome = switch_to(service, true);
      EXPECT_EQ(journal_.steps, c.steps);
      if (c.error.empty()) {
        EXPECT_TRUE(outcome.ok());
      } else {
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().message, c.error);
      }
    }
    EXPECT_EQ(testing::is_running(old), c.old_still_runs);
    const pid_t now = running_pid(slot);
    if (c.old_still_runs) {
      EXPECT_EQ(now, old);
    }
    if (!c.spawn_error.empty()) {
      EXPECT_EQ(now, -1) << "the slot stays empty";
    }
    if (now > 0) testing::reap(now);
  }
}

TEST_F(LocalServiceTest, SharedWithoutANetworkAddressStartsWithoutAPublicAddress) {
  addresses_.clear();
  BackendProcess slot;
  LocalService service(recipe(), ShareState{}, slot, runtime(), log());
  auto shared = switch_to(service, true);
  ASSERT_TRUE(shared.ok());
  EXPECT_TRUE(shared->shared);
  EXPECT_FALSE(shared->address.has_value());
  EXPECT_FALSE(has(journal_.started.at(0), "--public-url"));
  EXPECT_TRUE(contains(journal_.log, "n'a pas encore d'adresse sur le réseau"));
  leftovers_.push_back(running_pid(slot));
}

TEST_F(LocalServiceTest, AfterShutDownNoRestartIsMade) {
  BackendProcess slot(stand_in(dir_.path() / "old-mark"), BackendKind::native);
  const pid_t old = running_pid(slot);
  LocalService service(recipe(), ShareState{}, slot, runtime(), log());
  service.shut_down();
  auto outcome = switch_to(service, true);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().message,
            "Tobaro se ferme : le partage sur le réseau local n'a pas changé.");
  EXPECT_TRUE(journal_.steps.empty());
  EXPECT_EQ(running_pid(slot), old);
  testing::reap(old);
}

// The real service, switched live both ways. 127.0.0.7 stands for the
// machine's network address (see the launcher's tests). Requests sent all
// through the restart get either the service's answer or no connection:
// never an error answer a till would take for the service's word.
TEST(LocalServiceLive, TheRealServiceIsSharedAndUnsharedWithoutAWrongAnswer) {
  testing::LauncherTree tree;
  if (!tree.install_service()) GTEST_SKIP() << "tobaro-server is not built";
  fs::create_directories(tree.app() / "web");
  testing::write_text(tree.app() / "web" / "index.html",
                      "<!doctype html><title>Tobaro</title><app-root></app-root>");
  const std::uint16_t port = testing::free_port();
  LaunchInputs inputs = tree.inputs(port);
  inputs.network_addresses = [] { return std::vector<std::string>{"127.0.0.7"}; };
  LaunchOutcome launched = launch_local_backend(kStandaloneIdentifier, inputs, nullptr);
  ASSERT_TRUE(launched.server.has_value());
  ASSERT_TRUE(launched.recipe.has_value());
  ASSERT_TRUE(testing::wait_initialised(launched));
  BackendProcess slot(std::move(*launched.server), BackendKind::native);

  ServiceRuntime rt = platform_service_runtime(tree.data());
  rt.network_addresses = inputs.network_addresses;
  std::vector<std::string> log;
  LocalService service(*launched.recipe, ShareState{}, slot, rt,
                       [&](std::string_view line) { log.emplace_back(line); });
  const std::string url = "http://127.0.0.7:" + std::to_string(port);

  auto through_restart = [&](bool shared) {
    std::atomic<bool> done{false};
    std::atomic<int> answered{0}, refused{0}, wrong{0};
    std::thread till([&] {
      while (!done) {
        auto health = testing::http_get(port, "/api/health");
        if (!health) {
          ++refused;
        } else if (health->status == 200) {
          ++answered;
        } else {
          ++wrong;
        }
        std::this_thread::sleep_for(2ms);
      }
    });
    while (answered == 0 && wrong == 0) std::this_thread::sleep_for(1ms);
    std::promise<result<ShareState>> outcome;
    service.set_shared(shared, [&](result<ShareState> r) { outcome.set_value(std::move(r)); });
    auto state = outcome.get_future().get();
    done = true;
    till.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(answered, 0);
    return state;
  };

  auto shared = through_restart(true);
  ASSERT_TRUE(shared.ok()) << shared.error().message;
  EXPECT_EQ(shared->address, url + "/");
  EXPECT_TRUE(read_network_share(tree.data()));
  const auto page = testing::http_get(port, "/", "127.0.0.7");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<app-root>"), std::string::npos) << page->body;
  const auto health =
      testing::http_get(port, "/api/health", "127.0.0.7", "Origin: " + url + "\r\n");
  ASSERT_TRUE(health.has_value());
  EXPECT_NE(health->head.find("Access-Control-Allow-Origin: " + url), std::string::npos)
      << health->head;

  auto local = through_restart(false);
  ASSERT_TRUE(local.ok()) << local.error().message;
  EXPECT_FALSE(read_network_share(tree.data()));
  EXPECT_FALSE(testing::http_get(port, "/", "127.0.0.7").has_value());
  EXPECT_TRUE(testing::http_get(port, "/api/health").has_value());

  service.shut_down();
  auto guard = slot.lock();
  ASSERT_TRUE(guard.ok());
  if (auto child = guard->take()) {
    EXPECT_TRUE(stop_gently(*child, 5s)) << "stops on SIGTERM";
  }
}

// curl on loopback: the HTTP status and body, or none when no answer came
// (the connection refused or cut: what a till's offline queue acts on).
struct Answer {
  int status = 0;
  std::string body;
};
std::optional<Answer> curl(std::uint16_t port, const std::string& path,
                           std::vector<std::string> args) {
  std::vector<std::string> argv = {"curl", "-sS", "--max-time", "10", "-w", "\n%{http_code}"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back("http://127.0.0.1:" + std::to_string(port) + path);
  auto out = run_captured(ChildCommand{argv, {}, {}, {}, {}, false});
  if (!out || !WIFEXITED(out->status) || WEXITSTATUS(out->status) != 0) return std::nullopt;
  const auto cut = out->out.rfind('\n');
  if (cut == std::string::npos) return std::nullopt;
  return Answer{std::stoi(out->out.substr(cut + 1)), out->out.substr(0, cut)};
}

std::string json_field(const std::string& body, const std::string& key) {
  auto parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded() || !parsed.contains(key)) return "";
  const auto& value = parsed[key];
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// Sales sent all through two restarts, each resent with its own offline id
// until the service answers (as the till's queue does): every one is
// recorded, none twice.
TEST(LocalServiceLive, SalesSentThroughTheRestartsAreRecordedOnceEach) {
  testing::LauncherTree tree;
  if (!tree.install_service()) GTEST_SKIP() << "tobaro-server is not built";
  const std::uint16_t port = testing::free_port();
  LaunchInputs inputs = tree.inputs(port);
  inputs.network_addresses = [] { return std::vector<std::string>{"127.0.0.7"}; };
  LaunchOutcome launched = launch_local_backend(kStandaloneIdentifier, inputs, nullptr);
  ASSERT_TRUE(launched.server.has_value() && launched.recipe.has_value());
  ASSERT_TRUE(testing::wait_initialised(launched));
  BackendProcess slot(std::move(*launched.server), BackendKind::native);
  ServiceRuntime rt = platform_service_runtime(tree.data());
  rt.network_addresses = inputs.network_addresses;
  LocalService service(*launched.recipe, ShareState{}, slot, rt, [](std::string_view) {});

  const std::vector<std::string> json = {"-H", "Content-Type: application/json", "-X", "POST"};
  auto with = [](std::vector<std::string> a, std::vector<std::string> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  auto owner =
      curl(port, "/api/setup/owner",
           with(json, {"-d", R"({"name":"Awa Diallo","email":"awa@boutique.test",)"
                             R"("password":"Secret-2024!","nom":"Boutique Awa","nature_id":1})"}));
  ASSERT_TRUE(owner.has_value());
  const auto shop = nlohmann::json::parse(owner->body, nullptr, false);
  ASSERT_FALSE(shop.is_discarded()) << owner->body;
  const std::string shop_id = std::to_string(shop["boutique"]["id"].get<long long>());
  auto login =
      curl(port, "/api/login",
           with(json, {"-d", R"({"email":"awa@boutique.test","password":"Secret-2024!"})"}));
  ASSERT_TRUE(login.has_value());
  const std::string token = json_field(login->body, "access_token");
  ASSERT_FALSE(token.empty()) << login->body;
  const std::vector<std::string> auth = {"-H", "Authorization: Bearer " + token, "-H",
                                         "X-Boutique-Id: " + shop_id};
  auto product = curl(port, "/api/produits",
                      with(auth, {"-F", "nom=Riz", "-F", "quantite=1000", "-F", "prix_vente=500",
                                  "-F", "prix_achat=300"}));
  ASSERT_TRUE(product.has_value());
  const std::string product_id = json_field(product->body, "id");
  ASSERT_FALSE(product_id.empty()) << product->body;

  std::atomic<bool> done{false};
  std::atomic<int> sent{0}, resent{0}, wrong{0};
  std::thread till([&] {
    while (!done) {
      const int n = sent + 1;
      const std::string sale =
          R"({"produits":[{"produits":{"id":)" + product_id +
          R"(,"nom":"Riz"},"prix":500,"surplus_unitaire":0,"remise_unitaire":0,)"
          R"("prix_vendu":500,"quantite":1,"montant":500}],"montant_total":500,"remise":0,)"
          R"("surplus":0,"client_nom":"ANONYME","client_numero":"","adresse":"",)"
          R"("type_paiement":"contant","moyen_paiement":"especes","montant_recu":500,)"
          R"("monnaie_rendue":0,"montant_avance":0,"is_proforma":false,"offline_id":"off_restart_)" +
          std::to_string(n) + R"("})";
      for (;;) {
        auto answer = curl(port, "/api/ventes", with(with(auth, json), {"-d", sale}));
        if (!answer) {
          ++resent;
          std::this_thread::sleep_for(20ms);
          continue;
        }
        if (answer->status != 201 && answer->status != 200) {
          ++wrong;
          ADD_FAILURE() << answer->status << " " << answer->body;
        }
        break;
      }
      ++sent;
    }
  });
  for (bool shared : {true, false}) {
    while (sent < 2 && wrong == 0) std::this_thread::sleep_for(5ms);
    std::promise<result<ShareState>> outcome;
    service.set_shared(shared, [&](result<ShareState> r) { outcome.set_value(std::move(r)); });
    auto state = outcome.get_future().get();
    EXPECT_TRUE(state.ok()) << state.error().message;
    const int after = sent;
    while (sent < after + 2 && wrong == 0) std::this_thread::sleep_for(5ms);
  }
  done = true;
  till.join();

  auto counted =
      run_captured(ChildCommand{{"sqlite3", (tree.data() / "database.sqlite").string(),
                                 "SELECT COUNT(*), COUNT(DISTINCT offline_id) FROM ventes"},
                                {},
                                {},
                                {},
                                {},
                                false});
  ASSERT_TRUE(counted.ok());
  EXPECT_EQ(counted->out, std::to_string(sent.load()) + "|" + std::to_string(sent.load()) + "\n")
      << counted->err << " (" << resent << " resent)";
  EXPECT_EQ(wrong, 0);
  std::cout << sent << " ventes, " << resent << " renvoi(s) pendant les redémarrages\n";

  service.shut_down();
  auto guard = slot.lock();
  ASSERT_TRUE(guard.ok());
  if (auto child = guard->take()) {
    EXPECT_TRUE(stop_gently(*child, 5s));
  }
}

}  // namespace
}  // namespace tobaro
