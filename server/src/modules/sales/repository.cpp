/*
 * Reads and writes the sales tables through a db::Connection, each statement prepared once through
 * c.cached and bound by position. A firm sale is written in three steps: insert_sale returns the
 * new id, insert_sale_line stores each cart line under it, and insert_invoice copies the sale's
 * row into an invoice with the same id, so it works only after the sale exists. The customer
 * lookups find a customer by phone key or by exact name and, when asked, create one and add it to
 * the search index. credit_standing gives a customer's ceiling and current credit debt.
 */
#include "modules/sales/repository.hpp"

#include <fmt/format.h>

#include "modules/search/index.hpp"
#include "util/checked.hpp"
#include "util/time.hpp"

namespace tobaro::sales {

std::int64_t insert_sale(db::Connection& c, const NewSale& s) {
  // date_vente depends on ?7: the sale's own day, when it equals date('now'), which is the UTC
  // date, takes the current instant; any other day is stored at noon UTC, so "2025-03-07" becomes
  // "2025-03-07T12:00:00.000Z".
  auto st = c.cached(R"sql(
INSERT INTO ventes (boutique_id, user_id, client_id, client_nom, client_numero, adresse,
  date_vente, montant_total, remise, surplus, type_paiement, moyen_paiement, montant_recu,
  monnaie_rendue, montant_avance, montant_restant, statut, date_echeance, is_proforma,
  offline_id, created_offline_at, ecart_client, late_sync)
VALUES (?1, ?2, ?3, ?4, ?5, ?6,
  CASE WHEN ?7 = date('now') THEN strftime('%Y-%m-%dT%H:%M:%fZ', 'now')
       ELSE ?7 || 'T12:00:00.000Z' END,
  ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17,
  ?18, ?19, ?20, ?21, ?22, ?23)
RETURNING id
)sql");
  st->bind(1, s.boutique_id).bind(2, s.user_id);
  st->bind(3, s.client_id);
  st->bind(4, s.client_nom).bind(5, s.client_numero).bind(6, s.adresse).bind(7, s.jour);
  st->bind(8, s.montant_total).bind(9, s.remise).bind(10, s.surplus).bind(11, s.type_paiement);
  st->bind(12, s.moyen_paiement);
  st->bind(13, s.montant_recu).bind(14, s.monnaie_rendue).bind(15, s.montant_avance);
  st->bind(16, s.montant_restant).bind(17, s.statut);
  // Credit is due thirty days after the sale's day.
  st->bind(18, s.with_due_date ? util::add_days(s.jour, 30) : std::nullopt);
  // The flags are stored as 0 and 1.
  st->bind(19, s.is_proforma ? 1 : 0);
  st->bind(20, s.offline_id);
  st->bind(21, s.created_offline_at);
  st->bind(22, s.ecart_client).bind(23, s.late_sync ? 1 : 0);
  // The id comes from the statement's RETURNING clause.
  return db::inserted_id(*st);
}

void insert_sale_line(db::Connection& c, const NewSaleLine& l) {
  // ?4 is bound once and used twice, so quantite_initiale starts equal to the quantity sold.
  auto st = c.cached(R"sql(
INSERT INTO detail_ventes (vente_id, produit_id, nom_produit, quantite_milliemes,
  quantite_initiale, prix_base, surplus_unitaire, prix_unitaire, surplus, remise, montant_total,
  prix_achat, prix_hors_tarif)
VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)
)sql");
  st->bind(1, l.vente_id).bind(2, l.produit_id).bind(3, l.nom_produit).bind(4, l.quantite);
  st->bind(5, l.prix_base).bind(6, l.surplus_unitaire).bind(7, l.prix_unitaire);
  st->bind(8, l.surplus).bind(9, l.remise).bind(10, l.montant_total).bind(11, l.prix_achat);
  st->bind(12, l.prix_hors_tarif ? 1 : 0);
  st->run();
}

// The invoice row is selected from ventes by both id and shop, so the number must belong to this
// shop's sale; date_facture copies date_vente. Sale 42 of day "2025-03-07" gets "FAC-2025-00042",
// and sale 123456 gets "FAC-2025-123456" because the width is a minimum.
std::string insert_invoice(db::Connection& c, std::int64_t boutique_id, std::int64_t vente_id,
                           std::string_view jour) {
  // "FAC-<year of the sale>-<its id on five digits at least>", as the interface writes it.
  auto st = c.cached(R"sql(
INSERT INTO factures (id, boutique_id, numero, date_facture)
SELECT id, boutique_id, ?3, date_vente FROM ventes WHERE id = ?1 AND boutique_id = ?2
RETURNING numero
)sql");
  st->bind(1, vente_id).bind(2, boutique_id);
  st->bind(3, fmt::format("FAC-{}-{:05d}", jour.substr(0, 4), vente_id));
  // No row means no such sale in this shop, which callers must rule out before calling.
  if (!st->step()) throw std::logic_error("invoice of an unknown sale");
  return st->text(0);
}

std::optional<RecordedOffline> find_sale_by_offline_id(db::Connection& c, std::int64_t boutique_id,
                                                       std::string_view offline_id) {
  auto st =
      c.cached("SELECT id, is_proforma FROM ventes WHERE boutique_id = ?1 AND offline_id = ?2");
  st->bind(1, boutique_id).bind(2, offline_id);
  if (!st->step()) return std::nullopt;
  return RecordedOffline{st->int64(0), st->int64(1) != 0};
}

std::optional<std::int64_t> invoice_of(db::Connection& c, std::int64_t vente_id) {
  // The invoice shares its sale's id, so this only checks that one exists; the shop is not
  // checked.
  auto st = c.cached("SELECT id FROM factures WHERE id = ?1");
  st->bind(1, vente_id);
  if (!st->step()) return std::nullopt;
  return st->int64(0);
}

// The lookup goes by the normalised key, while a created customer stores the phone as typed, with
// the key beside it for later lookups.
std::optional<std::int64_t> customer_for_phone(db::Connection& c, std::int64_t boutique_id,
                                               std::string_view cle, std::string_view telephone,
                                               std::string_view nom, std::string_view adresse,
                                               bool create) {
  {
    auto st = c.cached("SELECT id FROM clients WHERE boutique_id = ?1 AND telephone_cle = ?2");
    st->bind(1, boutique_id).bind(2, cle);
    if (st->step()) return st->int64(0);
  }
  if (!create) return std::nullopt;
  auto st = c.cached(
      "INSERT INTO clients (boutique_id, nom, telephone, telephone_cle, adresse) "
      "VALUES (?1, ?2, ?3, ?4, ?5) RETURNING id");
  st->bind(1, boutique_id).bind(2, nom).bind(3, telephone).bind(4, cle).bind(5, adresse);
  const std::int64_t id = db::inserted_id(*st);
  search::index_customer(c, id);
  return id;
}

std::optional<std::int64_t> customer_for_name(db::Connection& c, std::int64_t boutique_id,
                                              std::string_view nom, std::string_view adresse,
                                              bool create) {
  {
    // LIMIT 2 is enough to tell a single match from several without reading them all.
    auto st = c.cached("SELECT id FROM clients WHERE boutique_id = ?1 AND nom = ?2 LIMIT 2");
    st->bind(1, boutique_id).bind(2, nom);
    if (st->step()) {
      const std::int64_t id = st->int64(0);
      // Several matches give none even when create is set, so no extra customer of that name is
      // created.
      if (st->step()) return std::nullopt;  // which of them is meant cannot be told
      return id;
    }
  }
  if (!create) return std::nullopt;
  auto st =
      c.cached("INSERT INTO clients (boutique_id, nom, adresse) VALUES (?1, ?2, ?3) RETURNING id");
  st->bind(1, boutique_id).bind(2, nom).bind(3, adresse);
  const std::int64_t id = db::inserted_id(*st);
  search::index_customer(c, id);
  return id;
}

CreditStanding credit_standing(db::Connection& c, std::int64_t client_id) {
  CreditStanding standing;
  {
    // An unknown client gives no ceiling and no debt; a NULL ceiling leaves plafond_credit empty.
    auto st = c.cached("SELECT plafond_credit FROM clients WHERE id = ?1");
    st->bind(1, client_id);
    if (!st->step()) return standing;
    if (!st->is_null(0)) standing.plafond_credit = st->int64(0);
  }
  // Added up here rather than by SUM(), whose overflow is an SQL error: checked, it is a
  // refusal the caller can word.
  auto st = c.cached(
      "SELECT montant_restant FROM ventes "
      "WHERE client_id = ?1 AND statut = 'credit' AND is_proforma = 0");
  st->bind(1, client_id);
  while (st->step()) standing.dette = util::checked_add(standing.dette, st->int64(0));
  return standing;
}

}  // namespace tobaro::sales
