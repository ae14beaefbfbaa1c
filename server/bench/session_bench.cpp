// Session benchmark against a real tobaro-server on a temporary database:
//  1. authenticated GET /api/user/check-status under loopback load (p50, p99, req/s);
//  2. login: time of one login, then concurrent logins (all must succeed, tokens distinct)
//     and a concurrent burst of wrong passwords (the throttle must let exactly 5 through).
//
//   tobaro_session_bench [--server PATH] [--connections 16] [--seconds 5]
// Exits 1 when an answer is wrong; the figures are printed for the report.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench_service.hpp"
#include "loopback_load.hpp"

namespace {

using nlohmann::json;
using tobaro::testing::HttpClient;
using Clock = std::chrono::steady_clock;
namespace bench = tobaro::bench;

// Milliseconds from since to now.
double elapsed_ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string server = tobaro::testing::server_binary();
  int connections = 16;
  double seconds = 5;
  // Flags are read in pairs: an unknown flag is skipped with its value, and a trailing flag
  // without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--server") server = argv[i + 1];
    if (flag == "--connections") connections = std::stoi(argv[i + 1]);
    if (flag == "--seconds") seconds = std::stod(argv[i + 1]);
  }

  bench::BenchService service(server);
  HttpClient& client = service.client();
  const std::string& database = service.database();
  bool correct = true;

  const json owner = bench::create_owner(client);
  // Owner creation must answer 201; its reply gives the shop id used by every user and request
  // below.
  if (owner["_status"] != 201) {
    std::fprintf(stderr, "création du propriétaire impossible : %s\n", owner.dump().c_str());
    return 1;
  }
  const std::int64_t shop = owner["boutique"]["id"];
  // Eight cashiers, caisse0 to caisse7, are created through the server binary's create-user
  // command, with the password fed on standard input and 30 seconds allowed each.
  for (int i = 0; i < 8; ++i) {
    const auto created = tobaro::testing::run_server_binary(
        {"create-user", "--database", database, "--name", "Caisse " + std::to_string(i), "--email",
         "caisse" + std::to_string(i) + "@exemple.com", "--role", "vendeur", "--boutique-id",
         std::to_string(shop)},
        {}, std::chrono::seconds(30), std::string("secret-123\n"));
    if (created.exit_code != 0) {
      std::fprintf(stderr, "création d'utilisateur impossible : %s\n", created.output.c_str());
      return 1;
    }
  }

  // 1. One login at a time.
  std::vector<double> login_ms;
  std::string token;
  // Five sequential logins of one cashier; the last token authenticates the load below, and the
  // sorted times give median, min and max.
  for (int i = 0; i < 5; ++i) {
    const auto started = Clock::now();
    const json login = bench::post_json(
        client, "/api/login", {{"email", "caisse0@exemple.com"}, {"password", "secret-123"}});
    login_ms.push_back(elapsed_ms(started));
    if (login["_status"] != 200) correct = false;
    token = login.value("access_token", "");
  }
  std::sort(login_ms.begin(), login_ms.end());

  // 2. Status check under load, as the route gates send it on every navigation.
  const std::vector<std::pair<std::string, std::string>> headers{
      {"Authorization", "Bearer " + token},
      {"X-Boutique-Id", std::to_string(shop)},
      {"Accept", "application/json"}};
  // A one-second run first warms the server up; only the second run's figures are checked and
  // printed.
  bench::run_load(service.port(), connections, 1.0, "/api/user/check-status", headers);
  const auto load =
      bench::run_load(service.port(), connections, seconds, "/api/user/check-status", headers);
  if (load.errors != 0) correct = false;

  // 3. Concurrent logins: 16 at once over 8 accounts.
  std::mutex mutex;
  std::set<std::string> tokens;
  std::atomic<int> failures{0};
  const auto burst_started = Clock::now();
  {
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
      // Each thread opens its own client so the sixteen logins overlap. Each account is logged
      // into twice, and the set lets the check see whether both logins got different tokens.
      threads.emplace_back([&, i] {
        HttpClient own(service.port());
        const json login =
            bench::post_json(own, "/api/login",
                             {{"email", "caisse" + std::to_string(i % 8) + "@exemple.com"},
                              {"password", "secret-123"}});
        if (login["_status"] != 200) ++failures;
        std::lock_guard lock(mutex);
        tokens.insert(login.value("access_token", ""));
      });
    }
    for (auto& t : threads) t.join();
  }
  const double burst_ms = elapsed_ms(burst_started);
  // A failed login inserts an empty token, so both the size check and the empty-string check catch
  // it.
  if (failures != 0 || tokens.size() != 16 || tokens.count("")) correct = false;

  // 4. Concurrent guesses on one account: only the first five are even checked.
  std::atomic<int> refused{0};
  std::atomic<int> throttled{0};
  {
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
      // Sixteen wrong passwords for caisse7 at once: exactly 5 must be answered 401 and the other
      // 11 answered 429.
      threads.emplace_back([&] {
        HttpClient own(service.port());
        const json login = bench::post_json(
            own, "/api/login", {{"email", "caisse7@exemple.com"}, {"password", "devine"}});
        if (login["_status"] == 401) ++refused;
        if (login["_status"] == 429) ++throttled;
      });
    }
    for (auto& t : threads) t.join();
  }
  if (refused != 5 || throttled != 11) correct = false;

  std::printf(
      "GET /api/user/check-status, %d connexions, %.0f s : %zu requêtes, %.0f req/s ; "
      "p50 %.3f ms, p99 %.3f ms, max %.3f ms ; %zu erreur(s)\n",
      connections, seconds, load.requests, load.per_second(), load.p50_ms, load.p99_ms, load.max_ms,
      load.errors);
  std::printf("Connexion (POST /api/login) seule : médiane %.0f ms (min %.0f, max %.0f)\n",
              login_ms[login_ms.size() / 2], login_ms.front(), login_ms.back());
  std::printf("16 connexions simultanées : %zu jetons distincts, %d échec(s), %.0f ms au total\n",
              tokens.size(), failures.load(), burst_ms);
  std::printf("16 essais simultanés de mauvais mot de passe : %d refus 401, %d limités 429\n",
              refused.load(), throttled.load());
  // The speed goal only changes the printed verdict; the exit code depends on correctness alone.
  const bool fast = load.p99_ms < 5.0 && load.per_second() >= 5000;
  std::printf("Objectif p99 < 5 ms et ≥ 5000 req/s : %s ; réponses : %s\n",
              fast ? "atteint" : "NON ATTEINT", correct ? "correctes" : "INCORRECTES");
  // The server is stopped explicitly before returning.
  service.process().stop();
  return correct ? 0 : 1;
}
