#include "modules/auth/throttle.hpp"

#include <algorithm>

namespace tobaro::auth {
namespace {

// Past this many tracked keys, empty ones are dropped so that guessing many e-mails cannot
// grow the tables without bound.
constexpr std::size_t kSweepThreshold = 10000;

}  // namespace

LoginThrottle::Attempt::~Attempt() { end(std::nullopt); }

LoginThrottle::Attempt::Attempt(Attempt&& other) noexcept
    : throttle_(other.throttle_),
      email_(std::move(other.email_)),
      address_(std::move(other.address_)) {
  other.throttle_ = nullptr;
}

void LoginThrottle::Attempt::succeeded() { end(true); }
void LoginThrottle::Attempt::failed() { end(false); }

void LoginThrottle::Attempt::end(std::optional<bool> success) {
  if (!throttle_) return;
  throttle_->end(email_, address_, success);
  throttle_ = nullptr;
}

LoginThrottle::LoginThrottle(Limits limits, Clock clock)
    : limits_(limits), clock_(std::move(clock)) {}

void LoginThrottle::prune(Bucket& bucket, std::chrono::steady_clock::time_point now) const {
  while (!bucket.failures.empty() && now - bucket.failures.front() >= limits_.window) {
    bucket.failures.pop_front();
  }
}

std::optional<std::chrono::seconds> LoginThrottle::blocked(
    Bucket& bucket, std::size_t limit, std::chrono::steady_clock::time_point now) const {
  prune(bucket, now);
  if (bucket.failures.size() + bucket.in_flight < limit) return std::nullopt;
  if (bucket.failures.empty()) return std::chrono::seconds(1);  // only attempts in progress
  const auto wait = bucket.failures.front() + limits_.window - now;
  return std::max(std::chrono::seconds(1), std::chrono::ceil<std::chrono::seconds>(wait));
}

std::variant<LoginThrottle::Attempt, std::chrono::seconds> LoginThrottle::begin(
    const std::string& email, const std::string& address) {
  const auto now = clock_();
  std::lock_guard lock(mutex_);
  if (emails_.size() + addresses_.size() > kSweepThreshold) sweep(now);
  Bucket& by_email = emails_[email];
  Bucket& by_address = addresses_[address];
  const auto wait_email = blocked(by_email, limits_.per_email, now);
  const auto wait_address = blocked(by_address, limits_.per_address, now);
  if (wait_email || wait_address) {
    return std::max(wait_email.value_or(std::chrono::seconds(0)),
                    wait_address.value_or(std::chrono::seconds(0)));
  }
  ++by_email.in_flight;
  ++by_address.in_flight;
  return Attempt(this, email, address);
}

void LoginThrottle::end(const std::string& email, const std::string& address,
                        std::optional<bool> success) {
  const auto now = clock_();
  std::lock_guard lock(mutex_);
  Bucket& by_email = emails_[email];
  Bucket& by_address = addresses_[address];
  if (by_email.in_flight > 0) --by_email.in_flight;
  if (by_address.in_flight > 0) --by_address.in_flight;
  if (!success) return;
  if (*success) {
    by_email.failures.clear();
  } else {
    by_email.failures.push_back(now);
    by_address.failures.push_back(now);
  }
}

void LoginThrottle::sweep(std::chrono::steady_clock::time_point now) {
  for (auto* table : {&emails_, &addresses_}) {
    for (auto it = table->begin(); it != table->end();) {
      prune(it->second, now);
      if (it->second.failures.empty() && it->second.in_flight == 0) {
        it = table->erase(it);
      } else {
        ++it;
      }
    }
  }
}

}  // namespace tobaro::auth
