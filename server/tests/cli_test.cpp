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

// Every migration the service knows, as schema_migrations records them.
const std::vector<int> kSchemaVersions{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                       12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23};

// Versions recorded in schema_migrations, read with plain SQLite.
std::vector<int> recorded_versions(const fs::path& database) {
  // Reads through its own read-only connection, so the check sees only what the server binary
  // committed. If the file cannot be opened or the query cannot be prepared, the vector stays
  // empty, and the comparison with kSchemaVersions then fails instead of crashing.
  sqlite3* db = nullptr;
  std::vector<int> versions;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT version FROM schema_migrations ORDER BY version", -1,
                           &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW)
        versions.push_back(sqlite3_column_int(statement, 0));
    }
    // Finalizing and closing run on the failure paths too. SQLite accepts a null statement or
    // handle here, and open_v2 can hand back a handle that must be closed even when opening
    // failed.
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return versions;
}

// Builds the initialisation arguments with both storage flags pointing inside the temporary
// directory. The name parameter lets a test swap in another spelling of the subcommand while
// keeping the same paths.
std::vector<std::string> init_args(const TempDir& dir,
                                   std::string name = "tobaro:init-standalone") {
  return {std::move(name), "--database", (dir / "database.sqlite").string(), "--storage",
          (dir / "storage").string()};
}

// Initialisation must treat an empty file as a new database, and a second run over an already
// migrated one must succeed and change nothing.
TEST(InitStandalone, TwiceOnAZeroByteFileSucceedsBothTimes) {
  TempDir dir;
  // Opening and closing the stream creates the file with no content.
  std::ofstream(dir / "database.sqlite").close();
  for (int run = 0; run < 2; ++run) {
    const auto result = run_server_binary(init_args(dir));
    EXPECT_EQ(result.exit_code, 0) << result.output;
  }
  // Compared as one ordered vector, so a missing, duplicated or extra migration row fails the
  // check.
  EXPECT_EQ(recorded_versions(dir / "database.sqlite"), kSchemaVersions);
  EXPECT_TRUE(fs::is_directory(dir / "storage"));
  // The plain subcommand name does the same.
  EXPECT_EQ(run_server_binary(init_args(dir, "init-standalone")).exit_code, 0);
}

// The service and three initialisation runs share one database file. The background thread keeps
// requests flowing the whole time, so a lock held too long by initialisation shows up as a non-200
// health answer.
TEST(InitStandalone, RunsWhileTheServiceIsServingTheSameFile) {
  TempDir dir;
  std::ofstream(dir / "database.sqlite").close();
  ServerProcess server({"serve", "--listen", "127.0.0.1:0", "--database",
                        (dir / "database.sqlite").string(), "--storage",
                        (dir / "storage").string()});
  HttpClient client(server.port());
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  // Uses its own client rather than the main thread's, so no client object is shared across
  // threads.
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
  // Must be set before join; otherwise the loop never ends and join blocks forever.
  done = true;
  load.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(client.get("/api/health").status, 200);
  // SIGTERM is expected to end the service with status 0. The versions are read only after that,
  // so the server no longer holds the file.
  EXPECT_EQ(server.stop(SIGTERM), 0);
  EXPECT_EQ(recorded_versions(dir / "database.sqlite"), kSchemaVersions);
}

// The storage path has two missing levels, so the final check shows that serve also creates the
// intermediate directory, not just the last one.
TEST(Serve, StartsOnAZeroByteDatabaseAndMigratesIt) {
  TempDir dir;
  std::ofstream(dir / "database.sqlite").close();
  ServerProcess server({"serve", "--listen", "127.0.0.1:0", "--database",
                        (dir / "database.sqlite").string(), "--storage",
                        (dir / "nested/storage").string()});
  EXPECT_EQ(HttpClient(server.port()).get("/api/health").status, 200);
  EXPECT_EQ(server.stop(SIGTERM), 0);
  EXPECT_EQ(recorded_versions(dir / "database.sqlite"), kSchemaVersions);
  EXPECT_TRUE(fs::is_directory(dir / "nested/storage"));
}

// The first server listens on port 0, so the system picks a free port. The second is then pointed
// at that exact port to force the bind failure.
TEST(Serve, PortAlreadyTakenExitsNonZeroWithOneFrenchLine) {
  TempDir dir;
  ServerProcess first({"serve", "--listen", "127.0.0.1:0", "--database",
                       (dir / "first.sqlite").string(), "--storage", (dir / "storage").string()});
  const std::string address = "127.0.0.1:" + std::to_string(first.port());
  const auto second = run_server_binary({"serve", "--listen", address, "--database",
                                         (dir / "second.sqlite").string(), "--storage",
                                         (dir / "storage").string()});
  EXPECT_NE(second.exit_code, 0);
  // Exact comparison: the whole output must be this single line with its trailing newline, with
  // nothing printed before or after it.
  EXPECT_EQ(second.output, "Impossible d'écouter sur " + address + " : adresse déjà utilisée\n");
  // Refused before touching its database.
  EXPECT_FALSE(fs::exists(dir / "second.sqlite"));
  // The first one still owns the port.
  EXPECT_EQ(HttpClient(first.port()).get("/api/health").status, 200);
  EXPECT_EQ(first.stop(SIGTERM), 0);
}

// Each case breaks one setting, and each must exit with status 2 and name its reason somewhere in
// the output. The database file must never appear, which shows that every argument check happens
// before anything is opened.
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
      // Reachable from the shop's network only when asked for.
      {{"serve", "--database", db, "--storage", storage, "--listen", "0.0.0.0:0"},
       "Ajoutez --allow-network"},
      {{"serve", "--database", db, "--storage", storage, "--listen", "[::]:0"},
       "Ajoutez --allow-network"},
      {{"serve", "--database", db, "--storage", storage, "--listen", "192.168.1.20:8001"},
       "Ajoutez --allow-network"},
      {{}, "Arguments invalides"},
  };
  // Status 2 stands apart from status 1, which the later tests expect for failures that happen
  // after the arguments were accepted.
  for (const auto& c : cases) {
    const auto result = run_server_binary(c.args);
    EXPECT_EQ(result.exit_code, 2) << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
  // Checked once after all the cases, including those whose only error is the listen address, the
  // thread count or the web root.
  EXPECT_FALSE(fs::exists(dir / "db.sqlite"));
}

// With the network flag, every origin gets status 200; only the Access-Control-Allow-Origin header
// differs. It echoes the origin back when scheme, host and port all match the public URL, or when
// the origin is the app's own scheme, and is empty otherwise.
TEST(Serve, OnTheNetworkWhenAllowedAndAcceptsTheOriginTheTillsUse) {
  TempDir dir;
  ServerProcess server({"serve", "--allow-network", "--listen", "0.0.0.0:0", "--public-url",
                        "http://10.20.30.40:8123/", "--database", (dir / "db.sqlite").string(),
                        "--storage", (dir / "storage").string()});
  HttpClient client(server.port());
  struct Case {
    std::string origin;
    bool allowed;
  };
  // Each refused origin changes a single part of the public URL: the port, the last address byte
  // or the scheme.
  const Case cases[] = {
      {"http://10.20.30.40:8123", true},   {"tobaro://localhost", true},
      {"http://10.20.30.40:8124", false},  {"http://10.20.30.41:8123", false},
      {"https://10.20.30.40:8123", false},
  };
  for (const auto& c : cases) {
    const auto answer = client.get("/api/health", {{"Origin", c.origin}});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.header("Access-Control-Allow-Origin"), c.allowed ? c.origin : "") << c.origin;
  }
  // Loopback needs no flag: the desktop host's own service.
  ServerProcess local({"serve", "--listen", "127.0.0.1:0", "--database",
                       (dir / "db.sqlite").string(), "--storage", (dir / "storage").string()});
  // This second server opens the same database file while the first one is still running.
  EXPECT_EQ(HttpClient(local.port()).get("/api/health").status, 200);
}

// Environment values fill only the flags that are absent. A flag given on the command line takes
// priority over its variable, and the two sources can be mixed in one run.
TEST(CommandLine, LauncherEnvironmentFillsAbsentFlagsAndFlagsWin) {
  TempDir dir;
  const EnvChanges env{{"DB_DATABASE", (dir / "from-env.sqlite").string()},
                       {"LARAVEL_STORAGE_PATH", (dir / "storage-env").string()}};

  // No storage flags at all, so both paths come from the environment.
  EXPECT_EQ(run_server_binary({"tobaro:init-standalone"}, env).exit_code, 0);
  EXPECT_EQ(recorded_versions(dir / "from-env.sqlite"), kSchemaVersions);
  EXPECT_TRUE(fs::is_directory(dir / "storage-env"));

  // Only the database flag is given, so the database goes to the flagged path while storage still
  // comes from the environment.
  const auto flagged = run_server_binary(
      {"tobaro:init-standalone", "--database", (dir / "from-flag.sqlite").string()}, env);
  EXPECT_EQ(flagged.exit_code, 0) << flagged.output;
  EXPECT_TRUE(fs::exists(dir / "from-flag.sqlite"));

  // serve reads both paths from the same variables as initialisation.
  ServerProcess server({"serve", "--listen", "127.0.0.1:0"}, env);
  EXPECT_EQ(HttpClient(server.port()).get("/api/health").status, 200);
  EXPECT_EQ(server.stop(SIGTERM), 0);
}

// The file exists but holds plain text, so the arguments are valid and the failure comes during
// initialisation, giving status 1 rather than the usage status 2.
TEST(InitStandalone, UnusableDatabaseFailsWithAFrenchMessage) {
  TempDir dir;
  dir.write("not-a-database.sqlite", "ceci n'est pas une base SQLite, mais un simple texte.....");
  const auto result = run_server_binary({"tobaro:init-standalone", "--database",
                                         (dir / "not-a-database.sqlite").string(), "--storage",
                                         (dir / "storage").string()});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.output.find("Échec de l'initialisation"), std::string::npos) << result.output;
}

// Returns the first column of the first row as a 64-bit integer. It returns -1 when the database
// cannot be opened, the query fails to prepare or no row comes back; -1 never matches an expected
// count, so such failures show as a plain mismatch.
std::int64_t count(const fs::path& database, const std::string& query) {
  sqlite3* db = nullptr;
  std::int64_t value = -1;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      value = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return value;
}

// The first run checks the seeded reference data. The second, after a direct edit, checks that
// seeding neither duplicates rows nor overwrites what was changed.
TEST(InitStandalone, SeedsTheReferenceDataOnceAndKeepsTheOwnersEdits) {
  TempDir dir;
  const fs::path db = dir / "database.sqlite";
  ASSERT_EQ(run_server_binary(init_args(dir)).exit_code, 0);
  // Kept as a baseline rather than a fixed number, so the later check only asserts that a second
  // run adds no accounts.
  const std::int64_t accounts = count(db, "SELECT COUNT(*) FROM comptes");
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM natures WHERE is_builtin = 1"), 8);
  // The default nature is expected to hold id 1.
  EXPECT_EQ(count(db, "SELECT id FROM natures WHERE slug = 'default'"), 1);
  EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT classe) FROM comptes WHERE is_system = 1"), 8);
  // Every listed number must exist as a shared account tied to no boutique. The list has exactly
  // 14 codes, so each must be present.
  EXPECT_EQ(count(db,
                  "SELECT COUNT(*) FROM comptes WHERE numero IN ('571', '521', '5521', "
                  "'5522', '5523', '411', '401', '31', '601', '6031', '701', '7019', '658', "
                  "'758') AND boutique_id IS NULL"),
            14);
  EXPECT_EQ(count(db,
                  "SELECT COUNT(*) FROM journaux WHERE code IN ('VT', 'AC', 'CA', 'BQ', "
                  "'MM', 'OD')"),
            6);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM users"), 0);  // never a default account

  // The edit goes straight through SQLite, bypassing the service, to stand for an owner's change
  // that the next seeding must respect.
  sqlite3* raw = nullptr;
  sqlite3_open(db.c_str(), &raw);
  sqlite3_exec(raw, "UPDATE natures SET name = 'Boutique de mode' WHERE slug = 'vetement'", nullptr,
               nullptr, nullptr);
  sqlite3_close(raw);
  ASSERT_EQ(run_server_binary(init_args(dir)).exit_code, 0);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM natures"), 8);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM comptes"), accounts);
  // Seven journals in total: the six codes checked above plus one more. A rerun must leave that
  // count unchanged.
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM journaux"), 7);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM natures WHERE name = 'Boutique de mode'"), 1);
}

// Each command prints only the new row's id on out, and passwords are fed on standard input rather
// than given as arguments.
TEST(AccountCommands, PrintTheNewIdAloneAndReadPasswordsFromStandardInput) {
  TempDir dir;
  const std::string db = (dir / "database.sqlite").string();
  const auto owner =
      run_server_binary({"create-owner", "--database", db, "--name", "Awa Diallo", "--email",
                         "awa@exemple.com", "--nom", "Centre", "--nature", "vetement"},
                        {}, std::chrono::seconds(30), "motdepasse-1\n");
  EXPECT_EQ(owner.exit_code, 0) << owner.output;
  // out is compared exactly, so the id must be the only thing written there.
  EXPECT_EQ(owner.out, "1\n");
  // The owner is found from an uppercase variant of the address it was created with, so the lookup
  // ignores case. The new shop takes id 2 after the owner's first shop.
  const auto shop =
      run_server_binary({"create-shop", "--database", db, "--owner-email", "AWA@exemple.com",
                         "--nom", "Annexe", "--nature", "carburant"});
  EXPECT_EQ(shop.exit_code, 0) << shop.output;
  EXPECT_EQ(shop.out, "2\n");
  // Here the password line ends with a carriage return before the line feed, and the command still
  // succeeds.
  const auto user =
      run_server_binary({"create-user", "--database", db, "--name", "Moussa", "--email",
                         "moussa@exemple.com", "--role", "gestionnaire", "--boutique-id", "2",
                         "--permission", "can_reappro", "--permission", "can_view_margins"},
                        {}, std::chrono::seconds(30), "secret-123\r\n");
  EXPECT_EQ(user.exit_code, 0) << user.output;
  EXPECT_EQ(user.out, "2\n");
  // Packs three flags into one number, weighting can_reappro 1, can_view_margins 10 and
  // can_view_ca 100. A result of 11 means both requested permissions are set and the unrequested
  // one is not.
  EXPECT_EQ(count(fs::path(db),
                  "SELECT can_reappro + can_view_margins * 10 + can_view_ca * 100 "
                  "FROM users WHERE id = 2"),
            11);
  // Two rows are expected once both shops exist.
  EXPECT_EQ(count(fs::path(db), "SELECT COUNT(*) FROM annees_vente"), 2);
  // Both stored passwords must be Argon2id hashes, recognised by their encoded prefix.
  EXPECT_EQ(count(fs::path(db),
                  "SELECT COUNT(*) FROM users WHERE password_hash LIKE "
                  "'$argon2id$%'"),
            2);
}

// Each refused command must exit 1 and print nothing on out. It must also list every applicable
// reason at once, not stop at the first one.
TEST(AccountCommands, RefuseBadInputWithTheReasonsInFrench) {
  TempDir dir;
  const std::string db = (dir / "database.sqlite").string();
  ASSERT_EQ(run_server_binary({"create-owner", "--database", db, "--name", "Awa", "--email",
                               "awa@exemple.com", "--nom", "Centre"},
                              {}, std::chrono::seconds(30), "motdepasse-1\n")
                .exit_code,
            0);
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::vector<std::string> reasons;
  };
  // The cases leave out the database flag; the loop adds it.
  const Case cases[] = {
      {{"create-owner", "--name", "Bis", "--email", "AWA@exemple.com", "--nom", "X"},
       "court\n",
       {"Cette adresse email est déjà utilisée.",
        "Le mot de passe doit contenir au moins 8 caractères.",
        "Le nom de la boutique doit contenir au moins 2 caractères."}},
      {{"create-shop", "--owner-email", "personne@exemple.com", "--nom", "Annexe", "--nature",
        "default"},
       "",
       {"Aucun propriétaire n'a l'adresse email « personne@exemple.com »."}},
      {{"create-shop", "--owner-email", "awa@exemple.com", "--nom", "Annexe", "--nature",
        "inconnue"},
       "",
       {"La nature choisie n'existe pas ou n'est pas active."}},
      {{"create-user", "--name", "Intrus", "--email", "intrus", "--role", "admin", "--boutique-id",
        "42", "--permission", "can_fly"},
       "\n",
       {"L'adresse email n'est pas valide.", "Le mot de passe est obligatoire.",
        "Le rôle doit être admin1, gestionnaire, comptable ou vendeur.",
        "La boutique choisie n'existe pas.", "Permission inconnue : « can_fly »."}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // Inserted at position 1 so the subcommand stays the first argument.
    args.insert(args.begin() + 1, {"--database", db});
    const auto result = run_server_binary(args, {}, std::chrono::seconds(30), c.input);
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_EQ(result.out, "");
    for (const auto& reason : c.reasons) {
      EXPECT_NE(result.output.find(reason), std::string::npos) << reason << "\n" << result.output;
    }
  }
  // Only the owner's user and boutique remain, so no refused command left a partial write.
  EXPECT_EQ(count(fs::path(db), "SELECT COUNT(*) FROM users"), 1);
  EXPECT_EQ(count(fs::path(db), "SELECT COUNT(*) FROM boutiques"), 1);
  // Missing required flags is a usage error with status 2, not a validation failure.
  const auto usage = run_server_binary({"create-user", "--database", db, "--name", "X"});
  EXPECT_EQ(usage.exit_code, 2);
  const auto no_database = run_server_binary(
      {"create-shop", "--owner-email", "a@b.c", "--nom", "Xy", "--nature", "default"});
  EXPECT_EQ(no_database.exit_code, 2);
  EXPECT_NE(no_database.output.find("Base de données manquante"), std::string::npos);
}

// Built-in natures are read-only to accounts; the operator adjusts them here, with the same
// checks as the API, and the seeding at the next start keeps what was set.
TEST(NatureUpdate, AdjustsABuiltInNatureForEveryAccount) {
  TempDir dir;
  ASSERT_EQ(run_server_binary(init_args(dir)).exit_code, 0);
  const std::string db = (dir / "database.sqlite").string();
  // Prefixes each call with the subcommand and the database, so the cases list only the flags
  // under test.
  const auto nature = [&](const std::vector<std::string>& flags) {
    std::vector<std::string> args{"nature-update", "--database", db};
    args.insert(args.end(), flags.begin(), flags.end());
    return run_server_binary(args);
  };
  // count is reused to read the row id, which the command must print back.
  const std::int64_t id = count(db, "SELECT id FROM natures WHERE slug = 'vetement'");

  // The units flag takes the values that follow it up to the next flag, here two units.
  const auto renamed = nature({"--slug", "vetement", "--name", "Mode & Pagnes", "--units", "mètre",
                               "yard", "--active", "false"});
  EXPECT_EQ(renamed.exit_code, 0) << renamed.output;
  EXPECT_EQ(renamed.out, std::to_string(id) + "\n");
  // A label set on purpose stays when only the units change.
  EXPECT_EQ(count(db,
                  "SELECT COUNT(*) FROM natures WHERE slug = 'vetement' AND name = 'Mode & "
                  "Pagnes' AND is_active = 0 AND json_array_length(config, '$.units') = 2 AND "
                  "json_extract(config, '$.units[0]') = 'mètre' AND "
                  "json_extract(config, '$.units[1]') = 'yard' AND "
                  "json_extract(config, '$.unit_label') = 'Mètres'"),
            1);
  const auto label = nature({"--slug", "vetement", "--unit-label", "Yards", "--active", "true"});
  EXPECT_EQ(label.exit_code, 0) << label.output;
  EXPECT_EQ(count(db,
                  "SELECT COUNT(*) FROM natures WHERE slug = 'vetement' AND is_active = 1 "
                  "AND json_extract(config, '$.unit_label') = 'Yards'"),
            1);

  // Well-formed requests that fail validation exit 1. Requests with nothing to change, an
  // unreadable boolean or no slug exit 2. In every case nothing reaches out.
  struct Case {
    std::vector<std::string> flags;
    int exit_code;
    std::string reason;
  };
  const std::vector<Case> cases{
      {{"--slug", "inconnue", "--name", "X"},
       1,
       "Aucune nature prédéfinie n'a le slug « inconnue »."},
      {{"--slug", "vetement", "--units", " "},
       1,
       "Chaque unité doit être un texte de 1 à 50 caractères."},
      {{"--slug", "vetement", "--name", ""}, 1, "Le nom"},
      {{"--slug", "vetement"}, 2, "Rien à modifier"},
      {{"--slug", "vetement", "--active", "peut-être"}, 2, "Arguments invalides"},
      {{"--name", "X"}, 2, "Arguments invalides"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const auto refused = nature(c.flags);
    EXPECT_EQ(refused.exit_code, c.exit_code) << refused.output;
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.output.find(c.reason), std::string::npos) << refused.output;
  }
  // An account's own nature is the account's business, not the operator's.
  sqlite3* raw = nullptr;
  sqlite3_open(db.c_str(), &raw);
  // is_builtin 0 marks this nature as an account's own, and the command must refuse it with status
  // 1, the same status as an unknown slug.
  sqlite3_exec(raw,
               "INSERT INTO natures (name, slug, config, is_builtin) "
               "VALUES ('Mercerie', 'mercerie', '{\"units\":[\"bobine\"]}', 0)",
               nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  EXPECT_EQ(nature({"--slug", "mercerie", "--name", "X"}).exit_code, 1);

  // Rerunning initialisation must keep the operator's name and label, and the refused name must
  // not have been written anywhere.
  ASSERT_EQ(run_server_binary(init_args(dir)).exit_code, 0);
  EXPECT_EQ(count(db,
                  "SELECT COUNT(*) FROM natures WHERE slug = 'vetement' AND name = 'Mode & "
                  "Pagnes' AND json_extract(config, '$.unit_label') = 'Yards'"),
            1);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM natures WHERE name = 'X'"), 0);
}

}  // namespace
}  // namespace tobaro::testing
