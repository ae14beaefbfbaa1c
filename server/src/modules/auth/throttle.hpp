#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "db/database.hpp"
#include "domain/refusal.hpp"

namespace tobaro::auth {

// Limits password guessing: attempts are counted per account (its folded e-mail) and per
// client address, in the database, so that every instance serving the account spends the same
// budget and a restart forgets nothing. A key's window opens at its first counted attempt and
// lasts `window`; once its limit of failures is reached, the key waits for the window's end.
//
// An attempt counts as a failure from the moment it begins: a burst of simultaneous guesses
// cannot slip past the limit, and an attempt whose process dies on the way stays counted. A
// success withdraws it and clears the account's count (not the address's: one valid account
// must not reset a guesser's count); an attempt dropped without an outcome (an error on the
// way) is withdrawn.
class LoginThrottle {
 public:
  using Clock = std::function<std::int64_t()>;  // Unix seconds

  struct Limits {
    std::size_t per_email = 5;
    std::size_t per_address = 20;
    std::chrono::seconds window{15 * 60};
  };

  class Attempt {
   public:
    struct Counted {
      std::string key;
      std::int64_t window_start = 0;
    };
    Attempt(LoginThrottle* throttle, std::vector<Counted> counted)
        : throttle_(throttle), counted_(std::move(counted)) {}
    ~Attempt();
    Attempt(Attempt&& other) noexcept;
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;
    Attempt& operator=(Attempt&&) = delete;

    void succeeded();
    void failed();

   private:
    LoginThrottle* throttle_;
    std::vector<Counted> counted_;  // the account's key first
  };

  LoginThrottle(db::Database& db, Limits limits, Clock clock);
  LoginThrottle(db::Database& db, Limits limits);

  // A sign-in attempt, or how long to wait before the next one is allowed. `email` is folded
  // already. Throws what the database throws: an attempt that could not be counted is not
  // made.
  std::variant<Attempt, std::chrono::seconds> begin(const std::string& email,
                                                    const std::string& address);
  // A password checked for a signed-in user: on the account's budget alone.
  std::variant<Attempt, std::chrono::seconds> begin_for_account(const std::string& email);

 private:
  struct Key {
    std::string key;
    std::int64_t limit;
  };
  std::variant<Attempt, std::chrono::seconds> begin(const std::vector<Key>& keys);
  std::optional<std::chrono::seconds> wait_for(const std::vector<Key>& keys, std::int64_t now);
  void end(const std::vector<Attempt::Counted>& counted, std::optional<bool> success);

  db::Database& db_;
  Limits limits_;
  Clock clock_;
  // Spent windows are swept at most once a minute per process, with an attempt's own write.
  std::atomic<std::int64_t> next_sweep_{0};
};

// 429 with the wait in minutes, in the words the sign-in screen shows.
domain::Refusal too_many_attempts(std::chrono::seconds wait);

}  // namespace tobaro::auth
