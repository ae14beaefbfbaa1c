// The sign-in throttle over a real database file, with the clock in the test's hands.
#include "modules/auth/throttle.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "db/migrations.hpp"
#include "db/schema.hpp"
#include "modules/auth/throttle_repository.hpp"
#include "support/temp_dir.hpp"

namespace tobaro::auth {
namespace {

using namespace std::chrono_literals;

constexpr LoginThrottle::Limits kLimits{.per_email = 3, .per_address = 5, .window = 900s};

std::unique_ptr<db::Database> open_database(const std::filesystem::path& path) {
  auto database = std::make_unique<db::Database>(db::DatabaseOptions{.path = path, .readers = 2});
  db::migrate(*database, db::schema_migrations());
  return database;
}

class ThrottleUnitTest : public ::testing::Test {
 protected:
  std::optional<AttemptCount> count(const std::string& key) {
    return db_->read([&](db::Connection& c) { return find_attempt_count(c, key); });
  }
  bool allowed(const std::string& email, const std::string& address = "10.0.0.1") {
    auto ticket = throttle_.begin(email, address);
    return std::holds_alternative<LoginThrottle::Attempt>(ticket);
  }
  std::chrono::seconds wait(const std::string& email, const std::string& address = "10.0.0.1") {
    auto ticket = throttle_.begin(email, address);
    const auto* wait = std::get_if<std::chrono::seconds>(&ticket);
    return wait ? *wait : 0s;
  }
  void fail(const std::string& email, const std::string& address = "10.0.0.1") {
    auto ticket = throttle_.begin(email, address);
    ASSERT_TRUE(std::holds_alternative<LoginThrottle::Attempt>(ticket));
    std::get<LoginThrottle::Attempt>(ticket).failed();
  }

  testing::TempDir dir_;
  std::unique_ptr<db::Database> db_ = open_database(dir_ / "db.sqlite");
  std::int64_t now_ = 1'800'000'000;
  LoginThrottle throttle_{*db_, kLimits, [this] { return now_; }};
};

// The window opens at the first failure; once it is full the key waits for its end, then
// starts over with the whole budget.
TEST_F(ThrottleUnitTest, AFullWindowWaitsForItsEndThenStartsOver) {
  fail("a@x.ci");
  now_ += 300;
  fail("a@x.ci");
  fail("a@x.ci");
  EXPECT_EQ(wait("a@x.ci"), 600s);
  now_ += 599;
  EXPECT_EQ(wait("a@x.ci"), 1s);
  now_ += 1;
  fail("a@x.ci");
  fail("a@x.ci");
  EXPECT_TRUE(allowed("a@x.ci"));  // two failures in the new window
  fail("a@x.ci");
  EXPECT_EQ(wait("a@x.ci"), 900s);
}

TEST_F(ThrottleUnitTest, AttemptsInProgressCountAndAnAbandonedOneReleasesItsPlace) {
  std::vector<LoginThrottle::Attempt> pending;
  for (int i = 0; i < 3; ++i) {
    auto ticket = throttle_.begin("b@x.ci", "10.0.0.2");
    ASSERT_TRUE(std::holds_alternative<LoginThrottle::Attempt>(ticket));
    pending.push_back(std::move(std::get<LoginThrottle::Attempt>(ticket)));
  }
  // Full of attempts that may yet succeed: worth trying again in a moment.
  EXPECT_EQ(wait("b@x.ci", "10.0.0.2"), 1s);
  pending.pop_back();  // ended without an outcome: neither a success nor a failure
  EXPECT_TRUE(allowed("b@x.ci", "10.0.0.2"));
  pending.back().failed();
  pending.front().failed();
  EXPECT_EQ(count("email:b@x.ci")->failures, 2);
  EXPECT_EQ(count("email:b@x.ci")->in_progress, 0);
  EXPECT_EQ(count("ip:10.0.0.2")->failures, 2);
}

TEST_F(ThrottleUnitTest, SuccessClearsTheEmailButNotTheAddress) {
  fail("c@x.ci");
  fail("c@x.ci");
  {
    auto ticket = throttle_.begin("c@x.ci", "10.0.0.1");
    std::get<LoginThrottle::Attempt>(ticket).succeeded();
  }
  EXPECT_FALSE(count("email:c@x.ci"));
  EXPECT_EQ(count("ip:10.0.0.1")->failures, 2);  // the success is not one of them
  fail("c@x.ci");
  fail("c@x.ci");
  EXPECT_TRUE(allowed("c@x.ci"));  // 2 failures since the success
  fail("d@x.ci");                  // fifth failure from the address
  EXPECT_FALSE(allowed("e@x.ci"));
  EXPECT_TRUE(allowed("e@x.ci", "10.0.0.9"));
}

TEST_F(ThrottleUnitTest, APasswordCheckOfASignedInUserSpendsOnlyTheAccountsBudget) {
  for (int i = 0; i < 3; ++i) {
    auto ticket = throttle_.begin_for_account("f@x.ci");
    ASSERT_TRUE(std::holds_alternative<LoginThrottle::Attempt>(ticket));
    std::get<LoginThrottle::Attempt>(ticket).failed();
  }
  EXPECT_EQ(wait("f@x.ci", "10.0.0.3"), 900s);
  EXPECT_TRUE(std::holds_alternative<std::chrono::seconds>(throttle_.begin_for_account("f@x.ci")));
  EXPECT_FALSE(count("ip:10.0.0.3"));
}

// Two instances on one file, and a restart: one budget.
TEST_F(ThrottleUnitTest, InstancesOnOneDatabaseShareTheBudgetAndARestartForgetsNothing) {
  auto other_db = open_database(dir_ / "db.sqlite");
  LoginThrottle other(*other_db, kLimits, [this] { return now_; });
  fail("g@x.ci");
  {
    auto ticket = other.begin("g@x.ci", "10.0.0.4");
    std::get<LoginThrottle::Attempt>(ticket).failed();
  }
  LoginThrottle restarted(*db_, kLimits, [this] { return now_; });
  {
    auto ticket = restarted.begin("g@x.ci", "10.0.0.5");
    std::get<LoginThrottle::Attempt>(ticket).failed();
  }
  EXPECT_FALSE(allowed("g@x.ci"));
  EXPECT_TRUE(std::holds_alternative<std::chrono::seconds>(other.begin("g@x.ci", "10.0.0.6")));
}

// Guesses racing from many threads through two instances: exactly the budget gets through.
TEST_F(ThrottleUnitTest, SimultaneousAttemptsThroughTwoInstancesCannotPassTheLimit) {
  auto other_db = open_database(dir_ / "db.sqlite");
  LoginThrottle other(*other_db, kLimits, [this] { return now_; });
  std::atomic<int> admitted{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&, i] {
      LoginThrottle& throttle = i % 2 == 0 ? throttle_ : other;
      auto ticket = throttle.begin("h@x.ci", "10.0.1." + std::to_string(i));
      if (auto* attempt = std::get_if<LoginThrottle::Attempt>(&ticket)) {
        ++admitted;
        attempt->failed();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(admitted, 3);
  EXPECT_EQ(count("email:h@x.ci")->failures, 3);
  EXPECT_EQ(count("email:h@x.ci")->in_progress, 0);
}

// An attempt that cannot be counted is not made, and takes nothing with it: here the
// address's count fails after the account's was taken.
TEST_F(ThrottleUnitTest, AnAttemptThatCannotBeCountedIsRefusedAndCountsNowhere) {
  db_->write([](db::Connection& c) {
    c.exec(
        "CREATE TRIGGER panne BEFORE INSERT ON connexion_echecs WHEN NEW.cle LIKE 'ip:%' "
        "BEGIN SELECT RAISE(ABORT, 'panne'); END");
  });
  EXPECT_ANY_THROW(throttle_.begin("i@x.ci", "10.0.0.7"));
  EXPECT_FALSE(count("email:i@x.ci"));
}

// Keys nobody tries again do not stay: a later attempt, a minute on, takes the spent ones away.
TEST_F(ThrottleUnitTest, SpentWindowsAreSweptByALaterAttempt) {
  fail("ancien@x.ci", "10.0.0.8");
  now_ += 100;
  fail("recent@x.ci", "10.0.0.9");
  now_ += 850;  // the first window is spent, the second is not
  EXPECT_TRUE(allowed("autre@x.ci", "10.0.0.10"));
  EXPECT_FALSE(count("email:ancien@x.ci"));
  EXPECT_FALSE(count("ip:10.0.0.8"));
  EXPECT_EQ(count("email:recent@x.ci")->failures, 1);
}

class ThrottleRepositoryTest : public ::testing::Test {
 protected:
  template <class Work>
  auto write(Work&& work) {
    return db_->write(std::forward<Work>(work));
  }
  std::optional<std::int64_t> take(const std::string& key, std::int64_t now,
                                   std::int64_t limit = 2) {
    return write([&](db::Connection& c) { return count_attempt(c, key, now, now - 900, limit); });
  }
  std::optional<AttemptCount> read(const std::string& key) {
    return db_->read([&](db::Connection& c) { return find_attempt_count(c, key); });
  }

  testing::TempDir dir_;
  std::unique_ptr<db::Database> db_ = open_database(dir_ / "db.sqlite");
};

TEST_F(ThrottleRepositoryTest, CountsUpToTheLimitWithinAWindowAndStartsOverPastIt) {
  struct Step {
    std::int64_t at;
    std::optional<std::int64_t> window;  // where the attempt is counted, or refused
    std::int64_t failures;
  };
  const Step steps[] = {
      {1000, 1000, 1}, {1500, 1000, 2}, {1899, std::nullopt, 2},  // full until the window ends
      {1900, 1900, 1},  // spent: starts over at the attempt
      {1901, 1900, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at);
    EXPECT_EQ(take("email:a@x.ci", step.at), step.window);
    EXPECT_EQ(read("email:a@x.ci")->failures, step.failures);
  }
}

TEST_F(ThrottleRepositoryTest, EndingAnAttemptTouchesOnlyTheWindowItWasCountedIn) {
  ASSERT_EQ(take("ip:1", 1000), 1000);
  ASSERT_EQ(take("ip:1", 1001), 1000);
  write([](db::Connection& c) { settle_failure(c, "ip:1", 1000); });
  EXPECT_EQ(read("ip:1")->failures, 2);
  EXPECT_EQ(read("ip:1")->in_progress, 1);
  write([](db::Connection& c) { withdraw_attempt(c, "ip:1", 1000); });
  EXPECT_EQ(read("ip:1")->failures, 1);
  EXPECT_EQ(read("ip:1")->in_progress, 0);
  // An attempt of the window before, ending after the key started over, changes nothing.
  ASSERT_EQ(take("ip:1", 2000), 2000);
  write([](db::Connection& c) { withdraw_attempt(c, "ip:1", 1000); });
  write([](db::Connection& c) { settle_failure(c, "ip:1", 1000); });
  EXPECT_EQ(read("ip:1")->failures, 1);
  EXPECT_EQ(read("ip:1")->in_progress, 1);
  // Emptied by withdrawals, the window starts over at the next attempt.
  write([](db::Connection& c) { withdraw_attempt(c, "ip:1", 2000); });
  EXPECT_EQ(take("ip:1", 2500), 2500);
}

TEST_F(ThrottleRepositoryTest, SweepingDropsOnlySpentWindows) {
  take("email:vieux@x.ci", 1000);
  take("email:recent@x.ci", 1500);
  write([](db::Connection& c) { sweep_attempts(c, 1000); });
  EXPECT_FALSE(read("email:vieux@x.ci"));
  EXPECT_TRUE(read("email:recent@x.ci"));
}

}  // namespace
}  // namespace tobaro::auth
