// Writes from many threads share commits; each must still stand or fall on its own.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "db/database.hpp"
#include "support/temp_dir.hpp"

namespace tobaro::db {
namespace {

class GroupCommitTest : public ::testing::Test {
 protected:
  GroupCommitTest() {
    db_.write([](Connection& c) {
      c.exec(
          "CREATE TABLE ventes (id INTEGER PRIMARY KEY, writer INTEGER NOT NULL, n INTEGER NOT "
          "NULL);"
          "CREATE TABLE lignes (vente_id INTEGER NOT NULL REFERENCES ventes(id));");
    });
  }

  std::int64_t number(const std::string& sql) {
    return db_.read([&](Connection& c) {
      auto s = c.prepare(sql);
      s.step();
      return s.int64(0);
    });
  }

  testing::TempDir dir_;
  Database db_{{.path = dir_ / "db.sqlite", .readers = 2, .synchronous = Synchronous::full}};
};

// Every third write fails after writing (an exception, or a constraint halfway): nothing of it
// may remain, and the writes committed beside it must all be there, each with its own result.
TEST_F(GroupCommitTest, AFailedWriteTakesOnlyItselfBack) {
  constexpr int kThreads = 12;
  constexpr int kWrites = 60;
  std::atomic<int> succeeded{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kWrites; ++i) {
        try {
          const std::int64_t id = db_.write([&](Connection& c) {
            c.prepare("INSERT INTO ventes (writer, n) VALUES (?1, ?2)").bind(1, t).bind(2, i).run();
            const std::int64_t vente = c.last_insert_rowid();
            c.prepare("INSERT INTO lignes (vente_id) VALUES (?1)").bind(1, vente).run();
            if (i % 3 == 1) throw std::runtime_error("refusée");
            if (i % 3 == 2 && t % 2 == 0) {
              c.exec("INSERT INTO lignes (vente_id) VALUES (-1)");  // foreign key
            }
            return vente;
          });
          // The answer names the caller's own row, already committed.
          if (number("SELECT writer * 1000 + n FROM ventes WHERE id = " + std::to_string(id)) !=
              t * 1000 + i) {
            ++wrong;
          }
          ++succeeded;
        } catch (const std::runtime_error& error) {
          const bool expected = i % 3 == 1 || (i % 3 == 2 && t % 2 == 0);
          if (!expected) ++wrong;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM ventes"), succeeded.load());
  EXPECT_EQ(number("SELECT COUNT(*) FROM lignes"), succeeded.load());
  EXPECT_EQ(number("SELECT COUNT(*) FROM ventes WHERE n % 3 = 1"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM ventes WHERE n % 3 = 2 AND writer % 2 = 0"), 0);
  EXPECT_EQ(succeeded.load(), kThreads * kWrites / 3 + kThreads / 2 * kWrites / 3);
}

}  // namespace
}  // namespace tobaro::db
