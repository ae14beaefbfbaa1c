/*
 * Checks migrate on real SQLite files. A full schema applies once, and a second run in the same or
 * a new process applies nothing; concurrent runners on one file apply each version once between
 * them. A failing migration undoes the whole run, schema_migrations included, a list out of order
 * or with a repeated version is refused, and after an upgrade only the new versions run. recorded
 * and table_exists read the bookkeeping table and sqlite_master through db.read.
 */
#include "db/migrations.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "db/database.hpp"
#include "db/schema.hpp"
#include "support/temp_dir.hpp"

namespace tobaro::db {
namespace {

std::vector<std::pair<int, std::string>> recorded(Database& db) {
  return db.read([](Connection& c) {
    std::vector<std::pair<int, std::string>> rows;
    auto statement = c.prepare("SELECT version, name FROM schema_migrations ORDER BY version");
    // step() returns true while a row is available, so table_exists below answers whether the
    // query found one.
    while (statement.step())
      rows.emplace_back(static_cast<int>(statement.int64(0)), statement.text(1));
    return rows;
  });
}

bool table_exists(Database& db, std::string_view name) {
  return db.read([&](Connection& c) {
    auto statement = c.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    statement.bind(1, name);
    return statement.step();
  });
}

TEST(Migrations, CreateTheSchemaOnceAndThenDoNothing) {
  testing::TempDir dir;
  // A missing file and a zero-byte file must both migrate from version 0.
  for (const bool zero_byte_file : {false, true}) {
    const auto path = dir / (zero_byte_file ? "empty.sqlite" : "fresh.sqlite");
    if (zero_byte_file) std::ofstream(path).close();  // what the desktop launcher provisions
    {
      Database db({.path = path, .readers = 1});
      const auto first = migrate(db, schema_migrations());
      EXPECT_EQ(first.version_before, 0);
      EXPECT_EQ(first.version_after, schema_migrations().back().version);
      EXPECT_EQ(first.applied.size(), schema_migrations().size());
      EXPECT_TRUE(table_exists(db, "settings"));

      const auto second = migrate(db, schema_migrations());
      EXPECT_TRUE(second.applied.empty());
      EXPECT_EQ(second.version_before, first.version_after);
    }
    // A new process on the same file finds nothing left to do.
    Database reopened({.path = path, .readers = 1});
    EXPECT_TRUE(migrate(reopened, schema_migrations()).applied.empty());
    EXPECT_EQ(recorded(reopened).size(), schema_migrations().size());
  }
}

TEST(Migrations, ConcurrentRunsOnOneFileApplyEachVersionOnce) {
  // The initialisation command migrates while the service, started just before, does too.
  testing::TempDir dir;
  const auto path = dir / "shared.sqlite";
  std::ofstream(path).close();
  // Version 2 inserts 200000 rows through a recursive query, so the runners overlap while it runs.
  const Migration slow[] = {
      {1, "un", "CREATE TABLE a (id INTEGER PRIMARY KEY);"},
      {2, "deux",
       "CREATE TABLE b (id INTEGER PRIMARY KEY);"
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
       "INSERT INTO b SELECT i FROM n;"},
  };
  constexpr int kRunners = 6;
  std::vector<std::thread> runners;
  std::vector<std::size_t> applied(kRunners);
  std::vector<std::string> failures(kRunners);
  // Each thread opens its own Database on the shared file; none may throw, and the applied counts
  // must sum to 2, so each version is applied by exactly one runner.
  for (int i = 0; i < kRunners; ++i) {
    runners.emplace_back([&, i] {
      try {
        Database db({.path = path, .readers = 0});
        applied[i] = migrate(db, slow).applied.size();
      } catch (const std::exception& error) {
        failures[i] = error.what();
      }
    });
  }
  for (auto& runner : runners) runner.join();
  for (const auto& failure : failures) EXPECT_EQ(failure, "");
  std::size_t total = 0;
  for (const auto n : applied) total += n;
  EXPECT_EQ(total, 2u);

  Database db({.path = path, .readers = 1});
  const std::vector<std::pair<int, std::string>> expected{{1, "un"}, {2, "deux"}};
  EXPECT_EQ(recorded(db), expected);
}

TEST(Migrations, AFailingMigrationLeavesNothingOfTheRun) {
  testing::TempDir dir;
  Database db({.path = dir / "db.sqlite", .readers = 1});
  // Version 1 is valid, and version 2 creates a table before failing on one that does not exist.
  const Migration broken[] = {
      {1, "ok", "CREATE TABLE kept (id INTEGER PRIMARY KEY);"},
      {2, "casse", "CREATE TABLE half (id INTEGER); INSERT INTO nowhere VALUES (1);"},
  };
  EXPECT_THROW(migrate(db, broken), SqliteError);
  // Neither version's table nor the bookkeeping table survives, so the run's migrations commit
  // together or not at all.
  EXPECT_FALSE(table_exists(db, "kept"));
  EXPECT_FALSE(table_exists(db, "half"));
  EXPECT_FALSE(table_exists(db, "schema_migrations"));

  // Fixed, the same run goes through in full.
  const Migration fixed[] = {broken[0], {2, "repare", "CREATE TABLE half (id INTEGER);"}};
  EXPECT_EQ(migrate(db, fixed).applied, (std::vector<int>{1, 2}));
}

TEST(Migrations, RefuseAListOutOfOrder) {
  testing::TempDir dir;
  Database db({.path = dir / "db.sqlite", .readers = 0});
  const Migration unordered[] = {{2, "b", "SELECT 1;"}, {1, "a", "SELECT 1;"}};
  const Migration duplicated[] = {{1, "a", "SELECT 1;"}, {1, "b", "SELECT 1;"}};
  // A descending list and a repeated version are both refused with logic_error.
  EXPECT_THROW(migrate(db, unordered), std::logic_error);
  EXPECT_THROW(migrate(db, duplicated), std::logic_error);
}

TEST(Migrations, OnlyNewVersionsRunAfterAnUpgrade) {
  testing::TempDir dir;
  Database db({.path = dir / "db.sqlite", .readers = 0});
  const Migration v1[] = {{1, "a", "CREATE TABLE a (x INTEGER);"}};
  // v2 repeats v1's entry, so after v1 only version 2 is applied and the recorded version becomes
  // 2.
  const Migration v2[] = {v1[0], {2, "b", "ALTER TABLE a ADD COLUMN y INTEGER;"}};
  migrate(db, v1);
  const auto report = migrate(db, v2);
  EXPECT_EQ(report.version_before, 1);
  EXPECT_EQ(report.applied, std::vector<int>{2});
  EXPECT_EQ(db.read([](Connection& c) { return schema_version(c); }), 2);
}

}  // namespace
}  // namespace tobaro::db
