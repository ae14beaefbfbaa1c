/*
 * Shared set-up for the out-of-process benchmarks. BenchService starts a tobaro-server on a
 * temporary database and a free loopback port, and holds an HTTP client to it. provision_owner
 * then runs the first-start route and the login on that client to get a shop and a token, and
 * percentile summarises the timings. post_json is the JSON request path used by the set-up, and it
 * folds the HTTP status into the answer.
 */
#include "bench_service.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tobaro::bench {

namespace {

// Used by both the first-start call and the login, so the two always agree.
constexpr const char* kOwnerEmail = "banc@exemple.com";
constexpr const char* kOwnerPassword = "motdepasse-1";

}  // namespace

json post_json(testing::HttpClient& client, const std::string& target, const json& body,
               testing::HeaderList headers) {
  // headers is taken by value, so the Content-Type added here stays out of the caller's list.
  headers.emplace_back("Content-Type", "application/json");
  const auto response = client.request("POST", target, headers, body.dump());
  json answer = json::parse(response.body, nullptr, false);
  if (answer.is_discarded()) answer = json::object();
  answer["_status"] = response.status;
  return answer;
}

// database_ is built from dir_ in the initialiser list; this works only because dir_ is declared
// before it.
BenchService::BenchService(const std::string& server, const std::vector<std::string>& extra_args)
    : database_((dir_ / "db.sqlite").string()) {
  // The account commands run by the benches find the same binary.
  setenv("TOBARO_SERVER_BINARY", server.c_str(), 1);
  // Port 0 lets the system pick a free port. The client reads that port back from the process, so
  // it must be created after it.
  std::vector<std::string> args{"serve",
                                "--listen",
                                "127.0.0.1:0",
                                "--database",
                                database_,
                                "--storage",
                                (dir_ / "storage").string()};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  process_.emplace(args);
  client_.emplace(process_->port());
}

json create_owner(testing::HttpClient& client) {
  return post_json(client, "/api/setup/owner",
                   {{"name", "Banc d'essai"},
                    {"email", kOwnerEmail},
                    {"password", kOwnerPassword},
                    {"nom", "Boutique Banc"},
                    {"nature_id", 1}});
}

testing::HeaderList OwnerSession::headers() const {
  return {{"Authorization", "Bearer " + token}, {"X-Boutique-Id", std::to_string(shop)}};
}

std::optional<OwnerSession> provision_owner(testing::HttpClient& client) {
  const json owner = create_owner(client);
  const json login =
      post_json(client, "/api/login", {{"email", kOwnerEmail}, {"password", kOwnerPassword}});
  // Both calls are made before either status is checked, so the message shows both answers.
  if (owner["_status"] != 201 || login["_status"] != 200) {
    std::fprintf(stderr, "mise en place impossible : %s %s\n", owner.dump().c_str(),
                 login.dump().c_str());
    return std::nullopt;
  }
  return OwnerSession{owner["boutique"]["id"].get<std::int64_t>(),
                      login["access_token"].get<std::string>()};
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  // Nearest rank rounded down, clamped to the last element: with 40 values, p = 0.9 picks sorted
  // index 36 and p = 0.5 picks index 20.
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

}  // namespace tobaro::bench
