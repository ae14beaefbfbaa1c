#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

namespace tobaro::auth {

// Limits password guessing: failed logins are counted per e-mail and per client address over
// a sliding window. An attempt in progress counts as a failure until it ends, so a burst of
// concurrent attempts cannot slip past the limit. A success clears the e-mail's count (not the
// address's: one valid account must not reset a guesser's count). In memory only: a restart
// forgets everything, which costs an attacker a restart of the service it cannot cause.
class LoginThrottle {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  struct Limits {
    std::size_t per_email = 5;
    std::size_t per_address = 20;
    std::chrono::seconds window{15 * 60};
  };

  // One attempt between begin() and its outcome; an attempt dropped without an outcome (an
  // error on the way) counts as neither.
  class Attempt {
   public:
    Attempt(LoginThrottle* throttle, std::string email, std::string address)
        : throttle_(throttle), email_(std::move(email)), address_(std::move(address)) {}
    ~Attempt();
    Attempt(Attempt&& other) noexcept;
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;
    Attempt& operator=(Attempt&&) = delete;

    void succeeded();
    void failed();

   private:
    void end(std::optional<bool> success);
    LoginThrottle* throttle_;
    std::string email_;
    std::string address_;
  };

  explicit LoginThrottle(Limits limits, Clock clock = std::chrono::steady_clock::now);

  // An attempt, or how long to wait before the next one is allowed.
  std::variant<Attempt, std::chrono::seconds> begin(const std::string& email,
                                                    const std::string& address);

 private:
  struct Bucket {
    std::deque<std::chrono::steady_clock::time_point> failures;
    std::size_t in_flight = 0;
  };

  void prune(Bucket& bucket, std::chrono::steady_clock::time_point now) const;
  std::optional<std::chrono::seconds> blocked(Bucket& bucket, std::size_t limit,
                                              std::chrono::steady_clock::time_point now) const;
  void end(const std::string& email, const std::string& address, std::optional<bool> success);
  void sweep(std::chrono::steady_clock::time_point now);

  Limits limits_;
  Clock clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> emails_;
  std::unordered_map<std::string, Bucket> addresses_;
};

}  // namespace tobaro::auth
