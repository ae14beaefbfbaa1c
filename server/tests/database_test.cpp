/*
 * Tests the Database wrapper against SQLite files in a fresh temporary directory. A fixture builds
 * a parent/child schema with a foreign key, plus a counter table, through write, and reads row
 * counts back through read. The tests check that the writer and every pooled reader run in WAL
 * mode with foreign keys on and the configured synchronous level. They also check that a write
 * callback that throws undoes all it did, that concurrent writes neither fail nor lose updates,
 * that reader connections refuse to write, and that an open failure names the file.
 */
#include "db/database.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/temp_dir.hpp"

namespace tobaro::db {
namespace {

class DatabaseTest : public ::testing::Test {
 protected:
  // The schema is created through write, so every test starts from empty tables; the foreign key
  // on child is what later tests use to provoke a constraint failure.
  DatabaseTest() {
    db_.write([](Connection& c) {
      c.exec(
          "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
          "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL "
          "REFERENCES parent(id));"
          "CREATE TABLE counter (n INTEGER NOT NULL);");
    });
  }

  std::int64_t count(std::string_view table) {
    // Runs on a reader connection; a single step is enough because COUNT(*) always yields exactly
    // one row.
    return db_.read([&](Connection& c) {
      auto statement = c.prepare("SELECT COUNT(*) FROM " + std::string(table));
      statement.step();
      return statement.int64(0);
    });
  }

  // dir_ is declared before db_, so the directory exists by the time the Database opens its file
  // inside it.
  testing::TempDir dir_;
  // Three readers, which the first test holds all at once.
  Database db_{{.path = dir_ / "db.sqlite", .readers = 3}};
};

TEST_F(DatabaseTest, EveryConnectionEnforcesForeignKeysInWalMode) {
  // journal_mode is a property of the database file, so asking the writer once covers every
  // connection.
  EXPECT_EQ(db_.write([](Connection& c) { return c.pragma("journal_mode"); }), "wal");
  // Each reader in turn: hold all three at once so none is reused.
  std::atomic<int> checked{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) {
    // Each callback waits until all three have incremented checked, so the three checks overlap on
    // three distinct reader connections; a pool with fewer free readers would hang here rather
    // than reuse one.
    threads.emplace_back([&] {
      db_.read([&](Connection& c) {
        EXPECT_EQ(c.pragma("foreign_keys"), "1");
        EXPECT_EQ(c.pragma("synchronous"), "2");  // FULL, the default
        ++checked;
        while (checked < 3) std::this_thread::yield();
      });
    });
  }
  for (auto& t : threads) t.join();
  db_.write([](Connection& c) {
    EXPECT_EQ(c.pragma("foreign_keys"), "1");
    // Parent 999 does not exist, so with foreign keys on, the insert is rejected and surfaces as
    // SqliteError.
    EXPECT_THROW(c.exec("INSERT INTO child (parent_id) VALUES (999)"), SqliteError);
  });
}

TEST_F(DatabaseTest, SynchronousFullIsASetting) {
  Database full({.path = dir_ / "full.sqlite", .readers = 1, .synchronous = Synchronous::full});
  EXPECT_EQ(full.write([](Connection& c) { return c.pragma("synchronous"); }), "2");
  EXPECT_EQ(full.read([](Connection& c) { return c.pragma("synchronous"); }), "2");
}

// A power cut must not take back a sale the till was told about: FULL unless asked otherwise,
// on the writer and on the readers alike.
TEST_F(DatabaseTest, SynchronousIsFullByDefaultAndNormalStaysASetting) {
  Database plain({.path = dir_ / "plain.sqlite", .readers = 1});
  EXPECT_EQ(plain.write([](Connection& c) { return c.pragma("synchronous"); }), "2");
  EXPECT_EQ(plain.read([](Connection& c) { return c.pragma("synchronous"); }), "2");
  Database normal(
      {.path = dir_ / "normal.sqlite", .readers = 1, .synchronous = Synchronous::normal});
  EXPECT_EQ(normal.write([](Connection& c) { return c.pragma("synchronous"); }), "1");
  EXPECT_EQ(normal.read([](Connection& c) { return c.pragma("synchronous"); }), "1");
}

TEST_F(DatabaseTest, AWriteInterruptedHalfwayLeavesNothing) {
  // Both inserts succeed before the throw; the exception must leave write and take the whole
  // transaction back, so both tables stay empty.
  EXPECT_THROW(db_.write([](Connection& c) {
    c.exec("INSERT INTO parent (id) VALUES (1)");
    c.exec("INSERT INTO child (parent_id) VALUES (1)");
    throw std::runtime_error("interrompu");
  }),
               std::runtime_error);
  EXPECT_EQ(count("parent"), 0);
  EXPECT_EQ(count("child"), 0);

  // A constraint failure midway is the same.
  EXPECT_THROW(db_.write([](Connection& c) {
    c.exec("INSERT INTO parent (id) VALUES (2)");
    // Parent 404 does not exist, so this exec throws and the parent 2 inserted just before is
    // rolled back with it.
    c.exec("INSERT INTO child (parent_id) VALUES (404)");
  }),
               SqliteError);
  EXPECT_EQ(count("parent"), 0);

  // The writer is usable again afterwards.
  db_.write([](Connection& c) { c.exec("INSERT INTO parent (id) VALUES (3)"); });
  EXPECT_EQ(count("parent"), 1);
}

// Eight threads each run 150 read-increment-write cycles from 0; the final value reaches 8 × 150 =
// 1 200 only if every write transaction ran alone.
TEST_F(DatabaseTest, ConcurrentWritersNeverSeeBusyAndNoIncrementIsLost) {
  constexpr int kThreads = 8;
  constexpr int kWrites = 150;
  db_.write([](Connection& c) { c.exec("INSERT INTO counter (n) VALUES (0)"); });
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kWrites; ++i) {
        try {
          // Read-modify-write: a lost update would show if transactions overlapped.
          db_.write([](Connection& c) {
            auto read = c.prepare("SELECT n FROM counter");
            read.step();
            const auto n = read.int64(0);
            c.prepare("UPDATE counter SET n = ?1").bind(1, n + 1).run();
          });
          // A read between writes mixes reader traffic with writer traffic, so a busy error on
          // either side is counted.
          db_.read([](Connection& c) { c.prepare("SELECT n FROM counter").step(); });
        } catch (const std::exception&) {
          // Any exception, busy or otherwise, counts as a failure.
          ++failures;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(db_.read([](Connection& c) {
    auto s = c.prepare("SELECT n FROM counter");
    s.step();
    return s.int64(0);
  }),
            kThreads * kWrites);
}

TEST_F(DatabaseTest, ReadersCannotWrite) {
  // The insert is attempted on a reader connection; it must throw and leave parent empty.
  EXPECT_THROW(db_.read([](Connection& c) { c.exec("INSERT INTO parent (id) VALUES (1)"); }),
               SqliteError);
  EXPECT_EQ(count("parent"), 0);
}

TEST(DatabaseOpen, FailureIsAnErrorNamingTheFile) {
  // A standalone test with its own directory, since constructing the Database is itself expected
  // to throw.
  testing::TempDir dir;
  try {
    Database db({.path = dir / "missing-dir" / "db.sqlite"});
    FAIL() << "opened a database in a missing directory";
  } catch (const SqliteError& error) {
    // The error text must contain the path segment, so a maintainer can see which file failed.
    EXPECT_NE(std::string(error.what()).find("missing-dir"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace tobaro::db
