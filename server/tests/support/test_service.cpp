#include "support/test_service.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace tobaro::testing {

std::string ApiResponse::message() const {
  if (body.is_object() && body.contains("message") && body["message"].is_string()) {
    return body["message"].get<std::string>();
  }
  return {};
}

TestService::TestService(std::vector<std::string> extra_args)
    : TestService(std::move(extra_args), nullptr) {}

std::unique_ptr<TestService> TestService::copy_of(TestService& original) {
  return std::unique_ptr<TestService>(new TestService({}, &original));
}

TestService::TestService(std::vector<std::string> extra_args, TestService* original)
    : database_(dir_ / "db.sqlite") {
  if (original) {
    // VACUUM INTO takes a consistent copy while the original serves, its log included.
    original->sql("VACUUM INTO '" + database_.string() + "'");
    if (std::filesystem::exists(original->storage())) {
      std::filesystem::copy(original->storage(), storage(),
                            std::filesystem::copy_options::recursive);
    }
  }
  std::vector<std::string> args{"serve", "--database", database_.string(), "--storage",
                                (dir_ / "storage").string()};
  if (std::find(extra_args.begin(), extra_args.end(), "--listen") == extra_args.end()) {
    args.insert(args.end(), {"--listen", "127.0.0.1:0"});
  }
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  process_.emplace(args);
  client_.emplace(process_->port());
}

ApiResponse TestService::request(std::string_view method, std::string_view target,
                                 const Caller& caller, const std::optional<json>& body,
                                 const HeaderList& extra) {
  HeaderList headers{{"Accept", "application/json"}};
  if (!caller.token.empty()) headers.emplace_back("Authorization", "Bearer " + caller.token);
  if (caller.shop) headers.emplace_back("X-Boutique-Id", std::to_string(*caller.shop));
  std::string payload;
  if (body) {
    headers.emplace_back("Content-Type", "application/json");
    payload = body->dump();
  }
  headers.insert(headers.end(), extra.begin(), extra.end());
  const HttpResponse response = client_->request(method, target, headers, payload);
  ApiResponse result;
  result.status = response.status;
  result.raw = response.body;
  result.body = json::parse(response.body, nullptr, /*allow_exceptions=*/false);
  if (result.body.is_discarded()) result.body = nullptr;
  return result;
}

ApiResponse TestService::send(std::string_view method, std::string_view target,
                              const Caller& caller, std::string_view content_type,
                              std::string body) {
  HeaderList headers{{"Accept", "application/json"}};
  if (!caller.token.empty()) headers.emplace_back("Authorization", "Bearer " + caller.token);
  if (caller.shop) headers.emplace_back("X-Boutique-Id", std::to_string(*caller.shop));
  if (!content_type.empty()) headers.emplace_back("Content-Type", std::string(content_type));
  const HttpResponse response = client_->request(method, target, headers, std::move(body));
  ApiResponse result;
  result.status = response.status;
  result.raw = response.body;
  result.body = json::parse(response.body, nullptr, /*allow_exceptions=*/false);
  if (result.body.is_discarded()) result.body = nullptr;
  return result;
}

Owner TestService::create_first_owner(const std::string& email, const std::string& password,
                                      const std::string& shop) {
  const ApiResponse created = post("/api/setup/owner", {{"name", "Awa Diallo"},
                                                        {"email", email},
                                                        {"password", password},
                                                        {"nom", shop},
                                                        {"nature_id", 1}});
  EXPECT_EQ(created.status, 201) << created.raw;
  if (created.status != 201) throw std::runtime_error("owner not created: " + created.raw);
  return Owner{created.body["user"]["id"].get<std::int64_t>(),
               created.body["boutique"]["id"].get<std::int64_t>(), email, password};
}

ProcessResult TestService::command(const std::vector<std::string>& args,
                                   const std::optional<std::string>& input) {
  std::vector<std::string> full = args;
  full.insert(full.begin() + 1, {"--database", database_.string()});
  return run_server_binary(full, {}, std::chrono::seconds(30), input);
}

namespace {

std::int64_t printed_id(const ProcessResult& result) {
  EXPECT_EQ(result.exit_code, 0) << result.output;
  if (result.exit_code != 0) throw std::runtime_error("command failed: " + result.output);
  return std::stoll(result.out);
}

}  // namespace

std::int64_t TestService::create_owner(const std::string& email, const std::string& password,
                                       const std::string& shop) {
  return printed_id(
      command({"create-owner", "--name", "Koffi Mensah", "--email", email, "--nom", shop},
              password + "\n"));
}

std::int64_t TestService::create_shop(const std::string& owner_email, const std::string& nom,
                                      const std::string& nature) {
  return printed_id(
      command({"create-shop", "--owner-email", owner_email, "--nom", nom, "--nature", nature}));
}

std::int64_t TestService::create_user(const std::string& email, const std::string& role,
                                      std::int64_t boutique_id, const std::string& password,
                                      const std::vector<std::string>& permissions) {
  std::vector<std::string> args{"create-user", "--name",        "Agent " + role,
                                "--email",     email,           "--role",
                                role,          "--boutique-id", std::to_string(boutique_id)};
  for (const auto& permission : permissions) {
    args.push_back("--permission");
    args.push_back(permission);
  }
  return printed_id(command(args, password + "\n"));
}

std::string TestService::login(const std::string& email, const std::string& password) {
  const ApiResponse response = post("/api/login", {{"email", email}, {"password", password}});
  EXPECT_EQ(response.status, 200) << response.raw;
  if (response.status != 200) throw std::runtime_error("login failed: " + response.raw);
  return response.body["access_token"].get<std::string>();
}

void TestService::sql(const std::string& statement) {
  sqlite3* db = nullptr;
  sqlite3_open(database_.c_str(), &db);
  sqlite3_busy_timeout(db, 5000);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error);
  const std::string detail = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("SQL failed: " + detail);
}

std::int64_t TestService::sql_number(const std::string& query) {
  sqlite3* db = nullptr;
  sqlite3_open(database_.c_str(), &db);
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* statement = nullptr;
  std::int64_t value = -1;
  if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    value = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

}  // namespace tobaro::testing
