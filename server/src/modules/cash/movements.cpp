/*
 * Writes rows of till cash movements, storing the reason as its text name.
 */
#include "modules/cash/movements.hpp"

#include <stdexcept>

namespace tobaro::cash {

std::string_view to_string(CashReason reason) {
  switch (reason) {
    case CashReason::retour:
      return "retour";
    case CashReason::annulation:
      return "annulation";
    case CashReason::versement:
      return "versement";
    case CashReason::depense:
      return "depense";
  }
  // Reached only for a value outside the four enumerators.
  return "retour";
}

std::int64_t record_cash_movement(db::Connection& c, const CashMovement& m) {
  if (m.montant == 0) throw std::logic_error("a cash movement of zero");
  auto s = c.cached(
      "INSERT INTO mouvements_caisse (boutique_id, date_mouvement, montant, moyen, motif, "
      "vente_id, source_id, user_id, libelle) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
      "RETURNING id");
  s->bind(1, m.boutique_id);
  s->bind(2, m.instant);
  s->bind(3, m.montant);
  s->bind(4, m.moyen);
  s->bind(5, to_string(m.motif));
  s->bind(6, m.vente_id);
  s->bind(7, m.source_id);
  s->bind(8, m.user_id);
  s->bind(9, m.libelle);
  // The INSERT's RETURNING clause yields the new row's id, which inserted_id reads.
  return db::inserted_id(*s);
}

}  // namespace tobaro::cash
