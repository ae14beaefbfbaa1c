/*
 * Reads and writes the stored outcome of a keyed write in cles_idempotence, matched on shop,
 * operation and key: find_outcome is the lookup a resend makes first, keep_outcome records the
 * first write's answer.
 */
#include "modules/idempotency/stored_answers.hpp"

namespace tobaro::idempotency {

std::optional<std::string> find_outcome(db::Connection& c, std::int64_t boutique_id,
                                        std::string_view operation, std::string_view key) {
  auto s = c.cached(
      "SELECT resultat FROM cles_idempotence WHERE boutique_id = ?1 AND operation = ?2 AND "
      "cle = ?3");
  s->bind(1, boutique_id).bind(2, operation).bind(3, key);
  // No row means the key is unused, so the caller goes on and applies the write.
  if (!s->step()) return std::nullopt;
  return s->text(0);
}

void keep_outcome(db::Connection& c, std::int64_t boutique_id, std::string_view operation,
                  std::string_view key, std::string_view outcome) {
  auto s = c.cached(
      "INSERT INTO cles_idempotence (boutique_id, operation, cle, resultat) "
      "VALUES (?1, ?2, ?3, ?4)");
  s->bind(1, boutique_id).bind(2, operation).bind(3, key).bind(4, outcome);
  s->run();
}

}  // namespace tobaro::idempotency
