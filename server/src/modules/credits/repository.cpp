/*
 * Reads and writes the credit module's rows in the sales, payments, stock-movement and shop
 * tables. Each function fetches a prepared statement with c.cached, binds numbered parameters,
 * then steps it row by row into the plain structs of the header. Most queries filter by shop id.
 * sale_lines, sale_payments and find_payment filter only by sale or payment id, so callers confirm
 * the sale or payment first. The two racing writes, lower_balance and claim_proforma, put their
 * precondition into the UPDATE's WHERE clause and learn from RETURNING whether a row qualified, so
 * the check and the change are one statement.
 */
#include "modules/credits/repository.hpp"

namespace tobaro::credits {
namespace {

// Columns of SaleHead, in order, over `ventes v LEFT JOIN clients c LEFT JOIN users u`.
constexpr std::string_view kHeadColumns = R"sql(
v.id, v.date_vente, v.type_paiement, v.statut, v.is_proforma,
COALESCE(NULLIF(c.nom, ''), v.client_nom), COALESCE(NULLIF(c.telephone, ''), v.client_numero),
COALESCE(NULLIF(c.adresse, ''), v.adresse), v.montant_total, v.montant_avance, v.montant_restant,
v.remise, v.surplus, v.date_echeance, v.moyen_paiement, COALESCE(u.name, ''),
(SELECT COUNT(*) FROM detail_ventes d WHERE d.vente_id = v.id)
)sql";

// Reads the columns of kHeadColumns by position, so these assignments must follow that list
// exactly; a new column has to be added at the same place in both. The seventeenth column, the
// count of detail lines from the subquery, lands in lignes.
SaleHead read_head(db::Statement& s) {
  SaleHead h;
  int i = 0;
  h.id = s.int64(i++);
  h.date_vente = s.text(i++);
  h.type_paiement = s.text(i++);
  h.statut = s.text(i++);
  // The flag is stored as an integer; any non-zero value reads as true.
  h.is_proforma = s.int64(i++) != 0;
  // The three customer columns take the linked customer's value unless it is NULL or empty (NULLIF
  // turns '' into NULL), so a sale without a customer, or with a blank field on the record, shows
  // the text typed at the sale.
  h.client_nom = s.text(i++);
  h.client_telephone = s.text(i++);
  h.client_adresse = s.text(i++);
  h.montant_total = s.int64(i++);
  h.montant_avance = s.int64(i++);
  h.montant_restant = s.int64(i++);
  h.remise = s.int64(i++);
  h.surplus = s.int64(i++);
  // Both columns may be NULL and then come back as nullopt.
  h.date_echeance = s.optional_text(i++);
  h.moyen_paiement = s.optional_text(i++);
  // Empty when the user row is missing, through the COALESCE.
  h.caissier = s.text(i++);
  h.lignes = s.int64(i++);
  return h;
}

// Shared by both list queries. `where` is pasted into the SQL text after the shop filter, and both
// callers pass fixed fragments; the shop id is the only bound parameter. Rows come newest first,
// and sales with the same date come higher id first.
std::vector<SaleHead> heads(db::Connection& c, std::string_view where, std::int64_t boutique_id) {
  auto s = c.cached(std::string("SELECT ") + std::string(kHeadColumns) +
                    " FROM ventes v LEFT JOIN clients c ON c.id = v.client_id "
                    "LEFT JOIN users u ON u.id = v.user_id WHERE v.boutique_id = ?1 AND " +
                    std::string(where) + " ORDER BY v.date_vente DESC, v.id DESC");
  s->bind(1, boutique_id);
  std::vector<SaleHead> out;
  while (s->step()) out.push_back(read_head(*s));
  return out;
}

}  // namespace

// Takes every credit-type sale that is neither cancelled nor a proforma, including ones already
// paid off ('payee'), so settled credits stay in the list; credit_sales computes overdue days only
// for rows still owing.
std::vector<SaleHead> list_credit_sales(db::Connection& c, std::int64_t boutique_id) {
  return heads(c, "v.type_paiement = 'credit' AND v.statut <> 'annulee' AND v.is_proforma = 0",
               boutique_id);
}

// Picks proformas by statut alone, while the credit list also checks is_proforma.
std::vector<SaleHead> list_proformas(db::Connection& c, std::int64_t boutique_id) {
  return heads(c, "v.statut = 'proforma'", boutique_id);
}

// Answers nullopt both when the id does not exist and when it belongs to another shop, so callers
// cannot tell the two apart.
std::optional<SaleHead> find_sale(db::Connection& c, std::int64_t boutique_id,
                                  std::int64_t vente_id) {
  auto s = c.cached(std::string("SELECT ") + std::string(kHeadColumns) +
                    " FROM ventes v LEFT JOIN clients c ON c.id = v.client_id "
                    "LEFT JOIN users u ON u.id = v.user_id WHERE v.id = ?1 AND v.boutique_id = ?2");
  s->bind(1, vente_id).bind(2, boutique_id);
  if (!s->step()) return std::nullopt;
  return read_head(*s);
}

// Filters by sale id only. The service calls find_sale with the shop first, then reads the lines.
// The lines come in insertion order.
std::vector<SaleLineRow> sale_lines(db::Connection& c, std::int64_t vente_id) {
  auto s = c.cached(R"sql(
SELECT d.produit_id, COALESCE(p.nom, d.nom_produit), COALESCE(p.reference, ''), p.image,
  COALESCE(k.nom, ''), d.quantite_milliemes, d.prix_base, d.surplus, d.prix_unitaire,
  d.montant_total, CASE WHEN p.id IS NOT NULL AND p.deleted_at IS NULL THEN 1 ELSE 0 END
FROM detail_ventes d
LEFT JOIN produits p ON p.id = d.produit_id
LEFT JOIN categories k ON k.id = p.categorie_id
WHERE d.vente_id = ?1 ORDER BY d.id
)sql");
  s->bind(1, vente_id);
  std::vector<SaleLineRow> out;
  while (s->step()) {
    SaleLineRow l;
    int i = 0;
    l.produit_id = s->int64(i++);
    l.nom = s->text(i++);
    l.reference = s->text(i++);
    l.image = s->optional_text(i++);
    l.categorie = s->text(i++);
    // Stored in thousandths of a unit.
    l.quantite = s->int64(i++);
    l.prix_base = s->int64(i++);
    l.surplus = s->int64(i++);
    l.prix_unitaire = s->int64(i++);
    l.montant_total = s->int64(i++);
    // 1 only when the product row still exists and deleted_at is NULL. A removed product still has
    // a name through the fallback to nom_produit, with an empty reference and category.
    l.produit_vivant = s->int64(i++) != 0;
    out.push_back(std::move(l));
  }
  return out;
}

// Orders by payment day, then id, so payments on the same day appear in entry order. The
// positional initializer follows the field order of PaymentRow.
std::vector<PaymentRow> sale_payments(db::Connection& c, std::int64_t vente_id) {
  auto s = c.cached(R"sql(
SELECT p.id, p.vente_id, p.montant, p.date_paiement, p.mode_paiement, p.notes,
  COALESCE(u.name, ''), p.created_at
FROM paiements_credit p LEFT JOIN users u ON u.id = p.user_id
WHERE p.vente_id = ?1 ORDER BY p.date_paiement, p.id
)sql");
  s->bind(1, vente_id);
  std::vector<PaymentRow> out;
  while (s->step()) {
    out.push_back(PaymentRow{s->int64(0), s->int64(1), s->int64(2), s->text(3), s->text(4),
                             s->text(5), s->text(6), s->text(7)});
  }
  return out;
}

std::vector<MovementRow> sale_movements(db::Connection& c, std::int64_t boutique_id,
                                        std::int64_t vente_id) {
  // The sale's own exits, and whatever returns and cancellations put back under its id.
  auto s = c.cached(R"sql(
SELECT m.date, m.type, COALESCE(p.nom, ''), m.description, COALESCE(u.name, ''),
  m.quantite_milliemes
FROM mouvements_stock m
LEFT JOIN produits p ON p.id = m.produit_id
LEFT JOIN users u ON u.id = m.user_id
WHERE m.source_type IN ('vente', 'retour', 'annulation') AND m.source_id = ?1
  AND m.boutique_id = ?2
ORDER BY m.date DESC, m.id DESC
)sql");
  // Newest movements come first, ties broken by higher movement id.
  s->bind(1, vente_id).bind(2, boutique_id);
  std::vector<MovementRow> out;
  while (s->step()) {
    out.push_back(
        MovementRow{s->text(0), s->text(1), s->text(2), s->text(3), s->text(4), s->int64(5)});
  }
  return out;
}

// nullopt when the shop row is missing; the service then falls back to ShopBlock's defaults, zone
// "UTC" and code "223".
std::optional<ShopBlock> shop_block(db::Connection& c, std::int64_t boutique_id) {
  auto s = c.cached(R"sql(
SELECT nom, description, adresse, telephone, email, nif, rccm, couleur_principale,
  couleur_secondaire, time_zone, indicatif_pays
FROM boutiques WHERE id = ?1
)sql");
  s->bind(1, boutique_id);
  if (!s->step()) return std::nullopt;
  ShopBlock b;
  b.nom = s->text(0);
  b.description = s->text(1);
  b.adresse = s->text(2);
  b.telephone = s->text(3);
  b.email = s->text(4);
  // Both columns may be NULL.
  b.nif = s->optional_text(5);
  b.rccm = s->optional_text(6);
  b.couleur_principale = s->text(7);
  b.couleur_secondaire = s->text(8);
  b.time_zone = s->text(9);
  b.indicatif_pays = s->text(10);
  return b;
}

// Stricter than list_credit_sales: the statut must still be 'credit' and something must be owed.
// Rows come oldest first, which is the order age_debts groups debtors and lists their invoices in.
std::vector<OpenDebt> open_debts(db::Connection& c, std::int64_t boutique_id) {
  auto s = c.cached(R"sql(
SELECT v.id, v.date_vente, v.date_echeance, v.montant_restant, v.client_id,
  COALESCE(NULLIF(c.nom, ''), v.client_nom), COALESCE(NULLIF(c.telephone, ''), v.client_numero)
FROM ventes v LEFT JOIN clients c ON c.id = v.client_id
WHERE v.boutique_id = ?1 AND v.type_paiement = 'credit' AND v.statut = 'credit'
  AND v.is_proforma = 0 AND v.montant_restant > 0
ORDER BY v.date_vente, v.id
)sql");
  s->bind(1, boutique_id);
  std::vector<OpenDebt> out;
  while (s->step()) {
    OpenDebt d;
    d.vente_id = s->int64(0);
    d.date_vente = s->text(1);
    d.date_echeance = s->optional_text(2);
    d.montant_restant = s->int64(3);
    // Left empty when NULL, so debtor_key falls back to the phone or the name.
    if (!s->is_null(4)) d.client_id = s->int64(4);
    d.nom = s->text(5);
    d.telephone = s->text(6);
    out.push_back(std::move(d));
  }
  return out;
}

std::optional<CreditState> credit_state(db::Connection& c, std::int64_t boutique_id,
                                        std::int64_t vente_id) {
  auto s = c.cached(
      "SELECT type_paiement, statut, is_proforma, montant_restant, montant_total FROM ventes "
      "WHERE id = ?1 AND boutique_id = ?2");
  s->bind(1, vente_id).bind(2, boutique_id);
  if (!s->step()) return std::nullopt;
  // Positional fields follow CreditState's order; the flag reads true for any non-zero value.
  return CreditState{s->text(0), s->text(1), s->int64(2) != 0, s->int64(3), s->int64(4)};
}

std::optional<std::int64_t> lower_balance(db::Connection& c, std::int64_t boutique_id,
                                          std::int64_t vente_id, std::int64_t montant,
                                          std::string_view now) {
  auto s = c.cached(R"sql(
UPDATE ventes SET montant_restant = ventes.montant_restant - ?3,
  statut = CASE WHEN ventes.montant_restant - ?3 = 0 THEN 'payee' ELSE ventes.statut END,
  updated_at = ?4
WHERE id = ?1 AND boutique_id = ?2 AND type_paiement = 'credit' AND statut = 'credit'
  AND is_proforma = 0 AND montant_restant >= ?3
RETURNING montant_restant
)sql");
  // Example: with 5000 owed, 2000 leaves 3000 and the statut unchanged; 5000 leaves 0 and sets
  // 'payee' in the same statement; 6000 fails the WHERE, so no row returns. A cancelled, paid,
  // proforma or other shop's sale also yields no row.
  s->bind(1, vente_id).bind(2, boutique_id).bind(3, montant).bind(4, now);
  if (!s->step()) return std::nullopt;
  const std::int64_t left = s->int64(0);
  // Drains any further rows so the statement runs to its end before returning.
  while (s->step()) {
  }
  return left;
}

// The id comes from the RETURNING clause through db::inserted_id. The idempotence key is stored so
// that find_payment_by_key finds this payment on a retry.
std::int64_t insert_payment(db::Connection& c, const NewPayment& p) {
  auto s = c.cached(R"sql(
INSERT INTO paiements_credit (boutique_id, vente_id, montant, date_paiement, mode_paiement, notes,
  user_id, cle_idempotence)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) RETURNING id
)sql");
  s->bind(1, p.boutique_id).bind(2, p.vente_id).bind(3, p.montant).bind(4, p.date_paiement);
  s->bind(5, p.mode_paiement).bind(6, p.notes).bind(7, p.user_id).bind(8, p.cle_idempotence);
  return db::inserted_id(*s);
}

// Not filtered by shop; the service calls it only with an id it has just inserted.
std::optional<PaymentRow> find_payment(db::Connection& c, std::int64_t paiement_id) {
  auto s = c.cached(R"sql(
SELECT p.id, p.vente_id, p.montant, p.date_paiement, p.mode_paiement, p.notes,
  COALESCE(u.name, ''), p.created_at
FROM paiements_credit p LEFT JOIN users u ON u.id = p.user_id
WHERE p.id = ?1
)sql");
  s->bind(1, paiement_id);
  if (!s->step()) return std::nullopt;
  return PaymentRow{s->int64(0), s->int64(1), s->int64(2), s->text(3),
                    s->text(4),  s->text(5),  s->text(6),  s->text(7)};
}

// Matches on shop and key together; if several rows matched, only the first is read.
std::optional<PaymentRow> find_payment_by_key(db::Connection& c, std::int64_t boutique_id,
                                              std::string_view cle) {
  auto s = c.cached(R"sql(
SELECT p.id, p.vente_id, p.montant, p.date_paiement, p.mode_paiement, p.notes,
  COALESCE(u.name, ''), p.created_at
FROM paiements_credit p LEFT JOIN users u ON u.id = p.user_id
WHERE p.boutique_id = ?1 AND p.cle_idempotence = ?2
)sql");
  s->bind(1, boutique_id).bind(2, cle);
  if (!s->step()) return std::nullopt;
  return PaymentRow{s->int64(0), s->int64(1), s->int64(2), s->text(3),
                    s->text(4),  s->text(5),  s->text(6),  s->text(7)};
}

// In an UPDATE every right-hand side sees the row before the change, so date_proforma receives the
// old date_vente before date_vente is overwritten with the conversion instant, also used for
// updated_at. Answers true only when the row still had statut 'proforma'.
bool claim_proforma(db::Connection& c, const Conversion& v) {
  auto s = c.cached(R"sql(
UPDATE ventes SET date_proforma = ventes.date_vente, date_vente = ?3, type_paiement = ?4,
  moyen_paiement = ?5, statut = ?6, montant_recu = ?7, monnaie_rendue = ?8, montant_avance = ?9,
  montant_restant = ?10, date_echeance = ?11, client_id = ?12, is_proforma = 0, updated_at = ?3
WHERE id = ?1 AND boutique_id = ?2 AND statut = 'proforma'
RETURNING id
)sql");
  s->bind(1, v.vente_id).bind(2, v.boutique_id).bind(3, v.date_vente).bind(4, v.type_paiement);
  s->bind(5, v.moyen_paiement).bind(6, v.statut).bind(7, v.montant_recu);
  s->bind(8, v.monnaie_rendue).bind(9, v.montant_avance).bind(10, v.montant_restant);
  s->bind(11, v.date_echeance).bind(12, v.client_id);
  const bool claimed = s->step();
  // Drains further rows only when the first step found one.
  while (claimed && s->step()) {
  }
  return claimed;
}

// date_proforma is set by claim_proforma, so a non-null value marks a sale converted from a
// proforma; convert_proforma uses this to answer conflict rather than not found.
bool was_proforma(db::Connection& c, std::int64_t boutique_id, std::int64_t vente_id) {
  auto s = c.cached(
      "SELECT 1 FROM ventes WHERE id = ?1 AND boutique_id = ?2 AND date_proforma IS NOT NULL");
  s->bind(1, vente_id).bind(2, boutique_id);
  return s->step();
}

}  // namespace tobaro::credits
