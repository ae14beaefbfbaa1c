#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/http_client.hpp"
#include "support/server_process.hpp"
#include "support/temp_dir.hpp"

namespace tobaro::testing {

using nlohmann::json;

struct ApiResponse {
  int status = 0;
  json body;  // null when the body is not JSON
  std::string raw;
  std::string message() const;  // body["message"] or ""
};

// Who calls: a bearer token and the shop sent in X-Boutique-Id.
struct Caller {
  std::string token;
  std::optional<std::int64_t> shop;
};

// The owner created at first start.
struct Owner {
  std::int64_t user_id = 0;
  std::int64_t boutique_id = 0;
  std::string email;
  std::string password;
};

// Which database the suite runs on. The same tests run twice under ctest: on SQLite files, and
// on PostgreSQL when TOBARO_TEST_DATABASE=postgres, each service then getting a fresh base of
// its own on the cluster TOBARO_TEST_POSTGRES_URL names ("postgresql://user@host:port").
bool testing_on_postgres();
// Skips the current test on PostgreSQL: for tests of SQLite's own files (WAL, restore, ...).
#define TOBARO_SQLITE_ONLY()                                              \
  do {                                                                    \
    if (::tobaro::testing::testing_on_postgres()) {                       \
      GTEST_SKIP() << "concerne le fichier SQLite de l'édition autonome"; \
    }                                                                     \
  } while (0)

// A real tobaro-server on a fresh database in a temporary directory, with helpers that create
// data the way an installation does: the first-start call, then the account commands.
class TestService {
 public:
  explicit TestService(std::vector<std::string> extra_args = {});
  ~TestService();
  // A service started on a copy of `original`'s database and stored files as they are now,
  // sessions included: many runs from one furnished shop without furnishing it each time.
  static std::unique_ptr<TestService> copy_of(TestService& original);

  std::uint16_t port() const { return process_->port(); }
  // The SQLite file (SQLite only).
  const std::filesystem::path& database() const { return database_; }
  // What --database is given: the file, or the PostgreSQL address of this service's base.
  std::string database_argument() const;
  std::filesystem::path storage() const { return dir_ / "storage"; }
  ServerProcess& process() { return *process_; }

  ApiResponse request(std::string_view method, std::string_view target, const Caller& caller = {},
                      const std::optional<json>& body = std::nullopt, const HeaderList& extra = {});
  ApiResponse get(std::string_view target, const Caller& caller = {}) {
    return request("GET", target, caller);
  }
  ApiResponse post(std::string_view target, const json& body, const Caller& caller = {}) {
    return request("POST", target, caller, body);
  }
  // A body sent as it is, under its own content type (multipart forms).
  ApiResponse send(std::string_view method, std::string_view target, const Caller& caller,
                   std::string_view content_type, std::string body);
  // The raw answer, headers included (files served by address).
  HttpResponse fetch(std::string_view target) { return client_->get(target); }

  // POST /api/setup/owner with a default nature; fails the test unless 201.
  Owner create_first_owner(const std::string& email = "proprietaire@exemple.com",
                           const std::string& password = "motdepasse-1",
                           const std::string& shop = "Boutique Centre");
  // The account commands, run against this service's database while it serves.
  ProcessResult command(const std::vector<std::string>& args,
                        const std::optional<std::string>& input = std::nullopt);
  std::int64_t create_owner(const std::string& email, const std::string& password,
                            const std::string& shop = "Autre Compte");
  std::int64_t create_shop(const std::string& owner_email, const std::string& nom,
                           const std::string& nature = "default");
  std::int64_t create_user(const std::string& email, const std::string& role,
                           std::int64_t boutique_id, const std::string& password = "secret-123",
                           const std::vector<std::string>& permissions = {});

  // POST /api/login; fails the test unless 200. Returns the token.
  std::string login(const std::string& email, const std::string& password);

  // Plain SQL on the database, for states no call creates yet (a blocked shop, ...).
  void sql(const std::string& statement);
  std::int64_t sql_number(const std::string& query);

 private:
  TestService(std::vector<std::string> extra_args, TestService* original);

  TempDir dir_;
  std::filesystem::path database_;
  std::string postgres_base_;  // on PostgreSQL, the name of this service's base
  std::optional<ServerProcess> process_;
  std::optional<HttpClient> client_;
};

}  // namespace tobaro::testing
