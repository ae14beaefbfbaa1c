/*
 * Runs a real tobaro-server for each TestService, either on a new SQLite file in its temporary
 * directory or on a new base on the PostgreSQL cluster named by TOBARO_TEST_POSTGRES_URL. HTTP
 * helpers add the caller's token and shop headers and parse the reply as JSON when they can.
 * Account commands run the server binary against the same database, and the SQL helpers open their
 * own connection to it. copy_of clones the database before starting a second process. Teardown
 * closes the client, stops the process, then drops the PostgreSQL base.
 */
#include "support/test_service.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "db/connection.hpp"

namespace tobaro::testing {

// Returns an empty string unless the body is an object whose message is a string, so a null
// (non-JSON) body or a numeric message also gives empty.
std::string ApiResponse::message() const {
  if (body.is_object() && body.contains("message") && body["message"].is_string()) {
    return body["message"].get<std::string>();
  }
  return {};
}

// Only the exact value postgres selects PostgreSQL; unset, empty or any other value keeps SQLite.
bool testing_on_postgres() {
  const char* engine = std::getenv("TOBARO_TEST_DATABASE");
  return engine && std::string_view(engine) == "postgres";
}

namespace {

std::string postgres_cluster() {
  const char* url = std::getenv("TOBARO_TEST_POSTGRES_URL");
  if (!url || !*url) {
    throw std::runtime_error(
        "TOBARO_TEST_DATABASE=postgres sans TOBARO_TEST_POSTGRES_URL (scripts/test.sh démarre "
        "un cluster jetable)");
  }
  std::string base(url);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

// The cluster's maintenance base, where bases are created and dropped.
db::Connection cluster_connection() {
  return db::Connection::open_postgres(postgres_cluster() + "/postgres");
}

std::string fresh_base_name() {
  // The pid keeps names apart between test processes sharing one cluster, and the atomic counter
  // keeps them apart between services of one process: the third service of process 4120 gets
  // t_4120_3.
  static std::atomic<int> counter{0};
  return "t_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

}  // namespace

TestService::TestService(std::vector<std::string> extra_args)
    : TestService(std::move(extra_args), nullptr) {}

TestService::~TestService() {
  // The client and the server process go first, so the server has stopped before its base is
  // dropped; WITH (FORCE) also ends any session still connected.
  client_.reset();
  process_.reset();
  if (!postgres_base_.empty()) {
    try {
      cluster_connection().exec("DROP DATABASE IF EXISTS " + postgres_base_ + " WITH (FORCE)");
    } catch (...) {
      // The cluster is thrown away at the end of the run anyway.
    }
  }
}

std::string TestService::database_argument() const {
  // An empty postgres_base_ means SQLite, so the file path is passed; otherwise the cluster
  // address followed by this service's base name.
  return postgres_base_.empty() ? database_.string() : postgres_cluster() + "/" + postgres_base_;
}

std::unique_ptr<TestService> TestService::copy_of(TestService& original) {
  return std::unique_ptr<TestService>(new TestService({}, &original));
}

TestService::TestService(std::vector<std::string> extra_args, TestService* original)
    : database_(dir_ / "db.sqlite") {
  if (testing_on_postgres()) {
    postgres_base_ = fresh_base_name();
    auto cluster = cluster_connection();
    if (original) {
      // A base used as a template must have no session: the original's are closed first
      // (its service reconnects on its next request).
      cluster.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                   original->postgres_base_ + "' AND pid <> pg_backend_pid()");
      // PostgreSQL refuses a template that has other sessions connected, which is why those
      // sessions are terminated just above.
      cluster.exec("CREATE DATABASE " + postgres_base_ + " TEMPLATE " + original->postgres_base_);
    } else {
      cluster.exec("CREATE DATABASE " + postgres_base_);
    }
  }
  // Only the SQLite case copies here, and the stored files are copied recursively only when the
  // original already has a storage directory.
  if (original && postgres_base_.empty()) {
    // VACUUM INTO takes a consistent copy while the original serves, its log included.
    original->sql("VACUUM INTO '" + database_.string() + "'");
    if (std::filesystem::exists(original->storage())) {
      std::filesystem::copy(original->storage(), storage(),
                            std::filesystem::copy_options::recursive);
    }
  }
  std::vector<std::string> args{"serve", "--database", database_argument(), "--storage",
                                (dir_ / "storage").string()};
  if (std::find(extra_args.begin(), extra_args.end(), "--listen") == extra_args.end()) {
    args.insert(args.end(), {"--listen", "127.0.0.1:0"});
  }
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  // ServerProcess returns once the listening port is known, which is why the client can be built
  // from it on the next line.
  process_.emplace(args);
  client_.emplace(process_->port());
}

ApiResponse TestService::request(std::string_view method, std::string_view target,
                                 const Caller& caller, const std::optional<json>& body,
                                 const HeaderList& extra) {
  // Headers go in a fixed order: Accept, Authorization when a token is set, X-Boutique-Id when a
  // shop is set, Content-Type only with a body, and the extra headers last.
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
  // Parsing never throws. A body that is not JSON, including an empty one, becomes null, while raw
  // keeps the text for failure messages.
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
  // Unlike request, the body is passed untouched, and Content-Type is sent only when one is given.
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
  // EXPECT records the failure along with the response text, and the throw then stops the caller,
  // because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(created.status, 201) << created.raw;
  if (created.status != 201) throw std::runtime_error("owner not created: " + created.raw);
  return Owner{created.body["user"]["id"].get<std::int64_t>(),
               created.body["boutique"]["id"].get<std::int64_t>(), email, password};
}

ProcessResult TestService::command(const std::vector<std::string>& args,
                                   const std::optional<std::string>& input) {
  std::vector<std::string> full = args;
  // The database option goes right after the subcommand, so args must not be empty: {create-shop,
  // --nom, X} becomes {create-shop, --database, <argument>, --nom, X}.
  full.insert(full.begin() + 1, {"--database", database_argument()});
  return run_server_binary(full, {}, std::chrono::seconds(30), input);
}

namespace {

std::int64_t printed_id(const ProcessResult& result) {
  EXPECT_EQ(result.exit_code, 0) << result.output;
  if (result.exit_code != 0) throw std::runtime_error("command failed: " + result.output);
  // stoll skips leading blanks, stops at the trailing newline, and throws if the printed text does
  // not start with a number.
  return std::stoll(result.out);
}

}  // namespace

std::int64_t TestService::create_owner(const std::string& email, const std::string& password,
                                       const std::string& shop) {
  // The password goes on standard input, followed by a newline, and never on the command line.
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

namespace {

db::Connection open_database(const TestService& service) {
  // Each call opens a new connection to the same database the server was given.
  if (testing_on_postgres()) return db::Connection::open_postgres(service.database_argument());
  return db::Connection::open(service.database(), db::ConnectionOptions{});
}

}  // namespace

void TestService::sql(const std::string& statement) {
  try {
    open_database(*this).exec(statement);
  } catch (const std::exception& error) {
    throw std::runtime_error(std::string("SQL failed: ") + error.what());
  }
}

std::int64_t TestService::sql_number(const std::string& query) {
  try {
    auto connection = open_database(*this);
    auto statement = connection.prepare(query);
    // Returns the first column of the first row, or -1 when the query yields no row or when
    // anything throws, including opening the database.
    return statement.step() ? statement.int64(0) : -1;
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace tobaro::testing
