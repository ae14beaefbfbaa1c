#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/connection.hpp"

// The sign-in throttle's counts, one row per key. Instants are Unix seconds from the caller's
// clock; a window that began at or before `since` is spent and counts nothing.
namespace tobaro::auth {

struct AttemptCount {
  std::int64_t failures = 0;     // attempts in progress included
  std::int64_t in_progress = 0;  // of those, still waiting for their outcome
  std::int64_t window_start = 0;
};

std::optional<AttemptCount> find_attempt_count(db::Connection& c, std::string_view key);

// Counts one attempt in progress against `key`, in one statement so that two instances
// counting at once cannot both take the last place. A spent or empty window starts over at
// `now`. Returns the start of the window the attempt is counted in, or nothing when `limit`
// attempts already count there.
std::optional<std::int64_t> count_attempt(db::Connection& c, std::string_view key, std::int64_t now,
                                          std::int64_t since, std::int64_t limit);

// The attempt counted in the window that began at `window_start` ended: as a failure it
// stays counted; withdrawn, it no longer counts. A window that started over since is left
// alone.
void settle_failure(db::Connection& c, std::string_view key, std::int64_t window_start);
void withdraw_attempt(db::Connection& c, std::string_view key, std::int64_t window_start);

void clear_attempts(db::Connection& c, std::string_view key);

// Drops the rows whose window is spent.
void sweep_attempts(db::Connection& c, std::int64_t since);

}  // namespace tobaro::auth
