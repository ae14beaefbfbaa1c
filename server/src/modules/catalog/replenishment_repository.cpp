/*
 * Two writes on reapprovisionnements: the header row is inserted first and its id returned, then
 * its purchase value is set once afterwards.
 */
#include "modules/catalog/replenishment_repository.hpp"

namespace tobaro::catalog {

std::int64_t insert_replenishment(db::Connection& c, std::int64_t boutique_id, std::int64_t user_id,
                                  std::string_view day) {
  auto s =
      c.cached("INSERT INTO reapprovisionnements (boutique_id, user_id, date) VALUES (?1, ?2, ?3)");
  s->bind(1, boutique_id).bind(2, user_id).bind(3, day);
  s->run();
  return c.last_insert_rowid();
}

void set_replenishment_value(db::Connection& c, std::int64_t id, std::int64_t value) {
  auto s = c.cached("UPDATE reapprovisionnements SET valeur_achat = ?2 WHERE id = ?1");
  s->bind(1, id).bind(2, value);
  s->run();
}

}  // namespace tobaro::catalog
