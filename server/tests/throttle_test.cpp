#include "modules/auth/throttle.hpp"

#include <gtest/gtest.h>

namespace tobaro::auth {
namespace {

using namespace std::chrono_literals;

class ThrottleUnitTest : public ::testing::Test {
 protected:
  LoginThrottle throttle_{LoginThrottle::Limits{.per_email = 3, .per_address = 5, .window = 900s},
                          [this] { return now_; }};
  std::chrono::steady_clock::time_point now_{};

  bool allowed(const std::string& email, const std::string& address = "10.0.0.1") {
    auto ticket = throttle_.begin(email, address);
    return std::holds_alternative<LoginThrottle::Attempt>(ticket);
  }
  void fail(const std::string& email, const std::string& address = "10.0.0.1") {
    auto ticket = throttle_.begin(email, address);
    ASSERT_TRUE(std::holds_alternative<LoginThrottle::Attempt>(ticket));
    std::get<LoginThrottle::Attempt>(ticket).failed();
  }
};

TEST_F(ThrottleUnitTest, FailuresExpireWithTheWindowOneByOne) {
  fail("a@x.ci");
  now_ += 300s;
  fail("a@x.ci");
  fail("a@x.ci");
  auto ticket = throttle_.begin("a@x.ci", "10.0.0.1");
  ASSERT_TRUE(std::holds_alternative<std::chrono::seconds>(ticket));
  EXPECT_EQ(std::get<std::chrono::seconds>(ticket), 600s);  // until the first one expires
  now_ += 600s;
  EXPECT_TRUE(allowed("a@x.ci"));  // the first failure has expired, two remain
  fail("a@x.ci");
  EXPECT_FALSE(allowed("a@x.ci"));
}

TEST_F(ThrottleUnitTest, AttemptsInProgressCountAndAnAbandonedOneReleasesItsPlace) {
  std::vector<LoginThrottle::Attempt> pending;
  for (int i = 0; i < 3; ++i) {
    auto ticket = throttle_.begin("b@x.ci", "10.0.0.2");
    ASSERT_TRUE(std::holds_alternative<LoginThrottle::Attempt>(ticket));
    pending.push_back(std::move(std::get<LoginThrottle::Attempt>(ticket)));
  }
  EXPECT_FALSE(allowed("b@x.ci", "10.0.0.2"));
  pending.pop_back();  // ended without an outcome: neither a success nor a failure
  EXPECT_TRUE(allowed("b@x.ci", "10.0.0.2"));
}

TEST_F(ThrottleUnitTest, SuccessClearsTheEmailButNotTheAddress) {
  fail("c@x.ci");
  fail("c@x.ci");
  {
    auto ticket = throttle_.begin("c@x.ci", "10.0.0.1");
    std::get<LoginThrottle::Attempt>(ticket).succeeded();
  }
  fail("c@x.ci");
  fail("c@x.ci");
  EXPECT_TRUE(allowed("c@x.ci"));  // 2 failures since the success
  fail("d@x.ci");                  // fifth failure from the address
  EXPECT_FALSE(allowed("e@x.ci"));
  EXPECT_TRUE(allowed("e@x.ci", "10.0.0.9"));
}

}  // namespace
}  // namespace tobaro::auth
