/*
 * Implements the sign-in throttle over the attempt-count rows. begin first checks the keys from a
 * read and returns a wait if any key is closed; otherwise it counts one attempt per key in a
 * single write and returns an Attempt holding those places. An Attempt is ended once, through
 * succeeded, failed or its destructor, and each path calls end to settle, clear or withdraw its
 * counted keys. A counting race lost after the read turns back into a wait.
 */
#include "modules/auth/throttle.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>

#include "modules/auth/throttle_repository.hpp"
#include "util/time.hpp"

namespace tobaro::auth {
namespace {

// Seconds between sweeps of spent windows within one process.
constexpr std::int64_t kSweepInterval = 60;

// Refused by count_attempt after the read found room: another attempt took the last place.
struct LastPlaceTaken {};

}  // namespace

LoginThrottle::Attempt::~Attempt() {
  if (!throttle_) return;
  try {
    // Ended without an outcome: nullopt makes end withdraw every key.
    throttle_->end(counted_, std::nullopt);
  } catch (const std::exception& error) {
    // Left counted as a failure: it expires with its window.
    spdlog::warn("Tentative de connexion non retirée du décompte : {}", error.what());
  }
}

LoginThrottle::Attempt::Attempt(Attempt&& other) noexcept
    : throttle_(other.throttle_), counted_(std::move(other.counted_)) {
  // The moved-from attempt must not end the same places a second time.
  other.throttle_ = nullptr;
}

void LoginThrottle::Attempt::succeeded() {
  if (!throttle_) return;
  // Cleared before calling end, so the destructor does nothing afterwards, even if end throws.
  auto* throttle = std::exchange(throttle_, nullptr);
  throttle->end(counted_, true);
}

void LoginThrottle::Attempt::failed() {
  if (!throttle_) return;
  auto* throttle = std::exchange(throttle_, nullptr);
  throttle->end(counted_, false);
}

LoginThrottle::LoginThrottle(db::Database& db, Limits limits, Clock clock)
    : db_(db), limits_(limits), clock_(std::move(clock)) {}

LoginThrottle::LoginThrottle(db::Database& db, Limits limits)
    : LoginThrottle(db, limits, util::unix_now) {}

std::variant<LoginThrottle::Attempt, std::chrono::seconds> LoginThrottle::begin(
    const std::string& email, const std::string& address) {
  // The account's key comes first, because on success end clears only the first key.
  return begin({{"email:" + email, static_cast<std::int64_t>(limits_.per_email)},
                {"ip:" + address, static_cast<std::int64_t>(limits_.per_address)}});
}

std::variant<LoginThrottle::Attempt, std::chrono::seconds> LoginThrottle::begin_for_account(
    const std::string& email) {
  return begin({{"email:" + email, static_cast<std::int64_t>(limits_.per_email)}});
}

std::optional<std::chrono::seconds> LoginThrottle::wait_for(const std::vector<Key>& keys,
                                                            std::int64_t now) {
  const std::int64_t since = now - limits_.window.count();
  return db_.read([&](db::Connection& c) -> std::optional<std::chrono::seconds> {
    std::optional<std::chrono::seconds> longest;
    for (const Key& key : keys) {
      const auto count = find_attempt_count(c, key.key);
      // A key is passed over when it has no row, its window is spent, or it holds fewer failures
      // than its limit.
      if (!count || count->window_start <= since || count->failures < key.limit) continue;
      // Without the attempts still running the key would be open: one of them ending soon
      // may open it again.
      const std::int64_t wait =
          count->failures - count->in_progress < key.limit
              ? 1
              : std::max<std::int64_t>(1, count->window_start + limits_.window.count() - now);
      // The longest wait over all keys wins; open keys leave it unset.
      longest = std::max(longest.value_or(std::chrono::seconds(0)), std::chrono::seconds(wait));
    }
    return longest;
  });
}

std::variant<LoginThrottle::Attempt, std::chrono::seconds> LoginThrottle::begin(
    const std::vector<Key>& keys) {
  const std::int64_t now = clock_();
  // Refused from a read, so that a guesser kept waiting costs no write.
  if (const auto wait = wait_for(keys, now)) return *wait;

  const std::int64_t since = now - limits_.window.count();
  std::int64_t due = next_sweep_.load();
  // Only the caller whose compare-exchange moves next_sweep_ forward sweeps, so simultaneous
  // attempts in one process sweep once per interval.
  const bool sweep = now >= due && next_sweep_.compare_exchange_strong(due, now + kSweepInterval);
  try {
    auto counted = db_.write([&](db::Connection& c) {
      if (sweep) sweep_attempts(c, since);
      std::vector<Attempt::Counted> out;
      for (const Key& key : keys) {
        const auto window_start = count_attempt(c, key.key, now, since, key.limit);
        // Thrown, so that the places taken for the other keys are given back with it.
        if (!window_start) throw LastPlaceTaken{};
        out.push_back({key.key, *window_start});
      }
      return out;
    });
    // The Attempt keeps a raw pointer to this throttle, which must outlive it.
    return Attempt(this, std::move(counted));
  } catch (const LastPlaceTaken&) {
    // Recomputed with the same now; if the read now finds every key open, a 1 s wait is returned
    // anyway.
    return wait_for(keys, now).value_or(std::chrono::seconds(1));
  }
}

void LoginThrottle::end(const std::vector<Attempt::Counted>& counted, std::optional<bool> success) {
  db_.write([&](db::Connection& c) {
    for (std::size_t i = 0; i < counted.size(); ++i) {
      const Attempt::Counted& key = counted[i];
      // No outcome: every key is withdrawn.
      if (!success) {
        withdraw_attempt(c, key.key, key.window_start);
      } else if (!*success) {
        // Failure: the places stay counted and only the in-progress count drops.
        settle_failure(c, key.key, key.window_start);
      } else if (i == 0) {
        // Success clears the account's row (index 0) and only withdraws the attempt from the other
        // keys, such as the address.
        clear_attempts(c, key.key);
      } else {
        withdraw_attempt(c, key.key, key.window_start);
      }
    }
  });
}

domain::Refusal too_many_attempts(std::chrono::seconds wait) {
  // Rounded up to whole minutes: 61 s shows as 2 minutes, 60 s as 1 minute.
  const auto minutes = (wait.count() + 59) / 60;
  return domain::too_many_requests(
      wait, fmt::format("Trop de tentatives de connexion. Veuillez réessayer dans {} minute{}.",
                        minutes, minutes > 1 ? "s" : ""));
}

}  // namespace tobaro::auth
