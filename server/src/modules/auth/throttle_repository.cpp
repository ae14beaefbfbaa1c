/*
 * SQL for the throttle's rows in connexion_echecs, one row per key holding its failures, its
 * in-progress count and its window start. Settling and withdrawing match the window start, so an
 * outcome never touches a window that restarted.
 */
#include "modules/auth/throttle_repository.hpp"

namespace tobaro::auth {

std::optional<AttemptCount> find_attempt_count(db::Connection& c, std::string_view key) {
  auto s = c.cached("SELECT echecs, en_cours, debut FROM connexion_echecs WHERE cle = ?1");
  s->bind(1, key);
  // No row means the key was never counted, or was cleared or swept.
  if (!s->step()) return std::nullopt;
  return AttemptCount{
      .failures = s->int64(0), .in_progress = s->int64(1), .window_start = s->int64(2)};
}

std::optional<std::int64_t> count_attempt(db::Connection& c, std::string_view key, std::int64_t now,
                                          std::int64_t since, std::int64_t limit) {
  // The update's condition is read against the row as it stands when the statement gets to
  // it, whichever transaction wrote it last: the place is taken or refused in one step.
  auto s = c.cached(R"sql(
INSERT INTO connexion_echecs (cle, echecs, en_cours, debut) VALUES (?1, 1, 1, ?2)
ON CONFLICT (cle) DO UPDATE SET
  echecs = CASE WHEN connexion_echecs.debut <= ?3 OR connexion_echecs.echecs = 0 THEN 1
                ELSE connexion_echecs.echecs + 1 END,
  en_cours = CASE WHEN connexion_echecs.debut <= ?3 OR connexion_echecs.echecs = 0 THEN 1
                  ELSE connexion_echecs.en_cours + 1 END,
  debut = CASE WHEN connexion_echecs.debut <= ?3 OR connexion_echecs.echecs = 0
               THEN excluded.debut ELSE connexion_echecs.debut END
WHERE connexion_echecs.debut <= ?3 OR connexion_echecs.echecs < ?4
RETURNING debut
)sql");
  // Example with limit 5: a live row at echecs 5 fails the WHERE, nothing changes and no row is
  // returned. A spent row (debut <= since) or one emptied to echecs 0 restarts at 1 with debut =
  // now.
  s->bind(1, key).bind(2, now).bind(3, since).bind(4, limit);
  // No returned row means the key had no place left in its live window.
  if (!s->step()) return std::nullopt;
  return s->int64(0);
}

void settle_failure(db::Connection& c, std::string_view key, std::int64_t window_start) {
  auto s = c.cached(
      "UPDATE connexion_echecs SET en_cours = en_cours - 1 "
      "WHERE cle = ?1 AND debut = ?2 AND en_cours > 0");
  // Matching debut leaves a restarted window alone; en_cours > 0 keeps the count from going
  // negative.
  s->bind(1, key).bind(2, window_start);
  s->run();
}

void withdraw_attempt(db::Connection& c, std::string_view key, std::int64_t window_start) {
  auto s = c.cached(
      "UPDATE connexion_echecs SET echecs = echecs - 1, en_cours = en_cours - 1 "
      "WHERE cle = ?1 AND debut = ?2 AND en_cours > 0 AND echecs > 0");
  // Both counts drop, so the attempt no longer counts toward the limit.
  s->bind(1, key).bind(2, window_start);
  s->run();
}

void clear_attempts(db::Connection& c, std::string_view key) {
  auto s = c.cached("DELETE FROM connexion_echecs WHERE cle = ?1");
  // Removes the key outright, as for the account after a successful sign-in.
  s->bind(1, key);
  s->run();
}

void sweep_attempts(db::Connection& c, std::int64_t since) {
  auto s = c.cached("DELETE FROM connexion_echecs WHERE debut <= ?1");
  // Same spent test as count_attempt: a window that began at or before since.
  s->bind(1, since);
  s->run();
}

}  // namespace tobaro::auth
