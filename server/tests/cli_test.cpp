// The executable's commands as the desktop launcher runs them: arguments, environment,
// exit statuses and the lines it prints.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <fstream>
#include <thread>

#include "support/http_client.hpp"
#include "support/server_process.hpp"
#include "support/temp_dir.hpp"

namespace tobaro::testing {
namespace {

namespace fs = std::filesystem;

// Versions recorded in schema_migrations, read with plain SQLite.
std::vector<int> recorded_versions(const fs::path& database) {
  sqlite3* db = nullptr;
  std::vector<int> versions;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT version FROM schema_migrations ORDER BY version", -1,
                           &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW)
        versions.push_back(sqlite3_column_int(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return versions;
}

std::vector<std::string> init_args(const TempDir& dir,
                                   std::string name = "tobaro:init-standalone") {
  return {std::move(name), "--database", (dir / "database.sqlite").string(), "--storage",
          (dir / "storage").string()};
}

TEST(InitStandalone, TwiceOnAZeroByteFileSucceedsBothTimes) {
  TempDir dir;
  std::ofstream(dir / "database.sqlite").close();
  for (int run = 0; run < 2; ++run) {
    const auto result = run_server_binary(init_args(dir));
    EXPECT_EQ(result.exit_code, 0) << result.output;
  }
  EXPECT_EQ(recorded_versions(dir / "database.sqlite"), std::vector<int>{1});
  EXPECT_TRUE(fs::is_directory(dir / "storage"));
  // The plain subcommand name does the same.
  EXPECT_EQ(run_server_binary(init_args(dir, "init-standalone")).exit_code, 0);
}

TEST(InitStandalone, RunsWhileTheServiceIsServingTheSameFile) {
  TempDir dir;
  std::ofstream(dir / "database.sqlite").close();
  ServerProcess server({"serve", "--listen", "127.0.0.1:0", "--database",
                        (dir / "database.sqlite").string(), "--storage",
                        (dir / "storage").string()});
  HttpClient client(server.port());
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::thread load([&] {
    HttpClient own(server.port());
    while (!done) {
      if (own.get("/api/health").status != 200) ++failures;
    }
  });
  for (int run = 0; run < 3; ++run) {
    const auto result = run_server_binary(init_args(dir));
    EXPECT_EQ(result.exit_code, 0) << result.output;
  }
  done = true;
  load.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(client.get("/api/health").status, 200);
  EXPECT_EQ(server.stop(SIGTERM), 0);
  EXPECT_EQ(recorded_versions(dir / "database.sqlite"), std::vector<int>{1});
}

TEST(Serve, StartsOnAZeroByteDatabaseAndMigratesIt) {
  TempDir dir;
  std::ofstream(dir / "database.sqlite").close();
  ServerProcess server({"serve", "--listen", "127.0.0.1:0", "--database",
                        (dir / "database.sqlite").string(), "--storage",
                        (dir / "nested/storage").string()});
  EXPECT_EQ(HttpClient(server.port()).get("/api/health").status, 200);
  EXPECT_EQ(server.stop(SIGTERM), 0);
  EXPECT_EQ(recorded_versions(dir / "database.sqlite"), std::vector<int>{1});
  EXPECT_TRUE(fs::is_directory(dir / "nested/storage"));
}

TEST(Serve, PortAlreadyTakenExitsNonZeroWithOneFrenchLine) {
  TempDir dir;
  ServerProcess first({"serve", "--listen", "127.0.0.1:0", "--database",
                       (dir / "first.sqlite").string(), "--storage", (dir / "storage").string()});
  const std::string address = "127.0.0.1:" + std::to_string(first.port());
  const auto second = run_server_binary({"serve", "--listen", address, "--database",
                                         (dir / "second.sqlite").string(), "--storage",
                                         (dir / "storage").string()});
  EXPECT_NE(second.exit_code, 0);
  EXPECT_EQ(second.output, "Impossible d'écouter sur " + address + " : adresse déjà utilisée\n");
  // Refused before touching its database.
  EXPECT_FALSE(fs::exists(dir / "second.sqlite"));
  // The first one still owns the port.
  EXPECT_EQ(HttpClient(first.port()).get("/api/health").status, 200);
  EXPECT_EQ(first.stop(SIGTERM), 0);
}

TEST(CommandLine, MissingOrWrongSettingsExitWith2AndAFrenchReason) {
  TempDir dir;
  const std::string db = (dir / "db.sqlite").string();
  const std::string storage = (dir / "storage").string();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"serve", "--storage", storage}, "Base de données manquante"},
      {{"tobaro:init-standalone", "--storage", storage}, "Base de données manquante"},
      {{"serve", "--database", db}, "Dossier de stockage manquant"},
      {{"tobaro:init-standalone", "--database", db}, "Dossier de stockage manquant"},
      {{"serve", "--database", db, "--storage", storage, "--listen", "127.0.0.1"},
       "Adresse d'écoute invalide"},
      {{"serve", "--database", db, "--storage", storage, "--listen", "127.0.0.1:70000"},
       "Adresse d'écoute invalide"},
      {{"serve", "--database", db, "--storage", storage, "--listen", "boutique:8001"},
       "Adresse d'écoute invalide"},
      {{"serve", "--database", db, "--storage", storage, "--web-root", (dir / "absent").string(),
        "--listen", "127.0.0.1:0"},
       "Le dossier de l'interface est introuvable"},
      {{"serve", "--database", db, "--storage", storage, "--threads", "0"}, "Arguments invalides"},
      {{}, "Arguments invalides"},
  };
  for (const auto& c : cases) {
    const auto result = run_server_binary(c.args);
    EXPECT_EQ(result.exit_code, 2) << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
  EXPECT_FALSE(fs::exists(dir / "db.sqlite"));
}

TEST(CommandLine, LauncherEnvironmentFillsAbsentFlagsAndFlagsWin) {
  TempDir dir;
  const EnvChanges env{{"DB_DATABASE", (dir / "from-env.sqlite").string()},
                       {"LARAVEL_STORAGE_PATH", (dir / "storage-env").string()}};

  EXPECT_EQ(run_server_binary({"tobaro:init-standalone"}, env).exit_code, 0);
  EXPECT_EQ(recorded_versions(dir / "from-env.sqlite"), std::vector<int>{1});
  EXPECT_TRUE(fs::is_directory(dir / "storage-env"));

  const auto flagged = run_server_binary(
      {"tobaro:init-standalone", "--database", (dir / "from-flag.sqlite").string()}, env);
  EXPECT_EQ(flagged.exit_code, 0) << flagged.output;
  EXPECT_TRUE(fs::exists(dir / "from-flag.sqlite"));

  ServerProcess server({"serve", "--listen", "127.0.0.1:0"}, env);
  EXPECT_EQ(HttpClient(server.port()).get("/api/health").status, 200);
  EXPECT_EQ(server.stop(SIGTERM), 0);
}

TEST(InitStandalone, UnusableDatabaseFailsWithAFrenchMessage) {
  TempDir dir;
  dir.write("not-a-database.sqlite", "ceci n'est pas une base SQLite, mais un simple texte.....");
  const auto result = run_server_binary({"tobaro:init-standalone", "--database",
                                         (dir / "not-a-database.sqlite").string(), "--storage",
                                         (dir / "storage").string()});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.output.find("Échec de l'initialisation"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace tobaro::testing
