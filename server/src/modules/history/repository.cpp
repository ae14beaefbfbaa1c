/*
 * Holds the SQL of the history module: one ordered query that HistoryCursor walks to rebuild sales
 * with their lines, and small cached statements that the correction and cancellation service runs
 * inside its write transaction. The cursor groups consecutive rows sharing a sale id into one
 * HistorySale and reuses the caller's strings and line records from sale to sale. The writes
 * update lines and sales by id, add audit rows for corrections and cancellations with their lines,
 * and link them to ledger entries once posted. `income_postings` sums what a sale and its
 * corrections booked on class-7 accounts, for a cancellation to reverse.
 */
#include "modules/history/repository.hpp"

#include <string_view>

namespace tobaro::history {

namespace {

// Sales in the order of their index (shop, date, id) read backwards, each followed by its
// lines in the order of theirs: neither engine has anything to sort on SQLite's side.
constexpr std::string_view kHistorySql = R"sql(
SELECT v.id, v.date_vente, u.name, v.client_nom, v.client_numero, cl.nom, cl.telephone,
  v.montant_total, v.remise, v.surplus, v.statut, v.type_paiement, v.moyen_paiement,
  v.montant_avance, v.montant_restant,
  d.id, d.produit_id, COALESCE(p.nom, d.nom_produit), p.image, d.quantite_milliemes,
  d.prix_unitaire, d.prix_base, d.remise, d.surplus, d.surplus_unitaire
FROM ventes v
LEFT JOIN users u ON u.id = v.user_id
LEFT JOIN clients cl ON cl.id = v.client_id
LEFT JOIN detail_ventes d ON d.vente_id = v.id
LEFT JOIN produits p ON p.id = d.produit_id
WHERE v.boutique_id = ?1 AND (CAST(?2 AS INTEGER) IS NULL OR v.id = ?2)
ORDER BY v.date_vente DESC, v.id DESC, d.id
)sql";

// Index of `d.id`: columns 0 to 14 are the sale's, 15 onward the line's. Adding a sale column to
// the query must shift this value.
constexpr int kFirstLineColumn = 15;

// Assigning into the existing string keeps its capacity, so reading the next sale usually
// allocates nothing.
void assign(std::string& to, std::string_view from) { to.assign(from.data(), from.size()); }

// Null resets; an existing string is overwritten in place; only an empty optional constructs a new
// one.
void assign(std::optional<std::string>& to, std::optional<std::string_view> from) {
  if (!from) {
    to.reset();
  } else if (to) {
    assign(*to, *from);
  } else {
    to.emplace(*from);
  }
}

}  // namespace

// Prepares and binds once. The SQL's `CAST(?2 AS INTEGER) IS NULL` arm is what lets an absent
// vente_id select every sale of the shop.
HistoryCursor::HistoryCursor(db::Connection& c, std::int64_t boutique_id,
                             std::optional<std::int64_t> vente_id)
    : statement_(c.prepare(kHistorySql)) {
  statement_.bind(1, boutique_id).bind(2, vente_id);
  // Steps to the first row up front, so `on_row_` already says whether any sale exists before the
  // first `next`.
  on_row_ = statement_.step();
}

// Fills the sale's fields from the current row, then consumes every following row with the same
// sale id as a line, leaving the statement on the next sale's first row.
bool HistoryCursor::next(HistorySale& sale) {
  if (!on_row_) return false;
  db::Statement& s = statement_;
  int i = 0;
  sale.id = s.int64(i++);
  assign(sale.date_vente, s.text_view(i++));
  assign(sale.vendeur, s.optional_text_view(i++));
  assign(sale.client_nom, s.text_view(i++));
  assign(sale.client_numero, s.text_view(i++));
  assign(sale.client_fiche_nom, s.optional_text_view(i++));
  assign(sale.client_fiche_telephone, s.optional_text_view(i++));
  sale.montant_total = s.int64(i++);
  sale.remise = s.int64(i++);
  sale.surplus = s.int64(i++);
  assign(sale.statut, s.text_view(i++));
  assign(sale.type_paiement, s.text_view(i++));
  assign(sale.moyen_paiement, s.optional_text_view(i++));
  sale.montant_avance = s.int64(i++);
  sale.montant_restant = s.int64(i++);

  // The lines' records are reused too: only a sale with more lines than any before it
  // allocates.
  std::size_t count = 0;
  do {
    // A sale with no lines comes as one row with NULL line columns from the LEFT JOIN. `continue`
    // in a do-while jumps to the condition, so the step still happens.
    if (s.is_null(kFirstLineColumn)) continue;  // a sale without lines
    // The vector grows only when this sale has more lines than any earlier one; otherwise an old
    // record is overwritten.
    if (count == sale.lignes.size()) sale.lignes.emplace_back();
    HistoryLine& line = sale.lignes[count++];
    int j = kFirstLineColumn;
    line.id = s.int64(j++);
    line.produit_id = s.int64(j++);
    assign(line.nom, s.text_view(j++));
    assign(line.image, s.optional_text_view(j++));
    line.quantite = s.int64(j++);
    line.prix_unitaire = s.int64(j++);
    line.prix_base = s.int64(j++);
    line.remise = s.int64(j++);
    line.surplus = s.int64(j++);
    line.surplus_unitaire = s.int64(j++);
  } while ((on_row_ = s.step()) && s.int64(0) == sale.id);
  // Drops records left over from a longer previous sale, keeping their capacity.
  sale.lignes.resize(count);
  return true;
}

// push_back copies the refilled record, so each stored sale is independent of the cursor's buffer.
std::deque<HistorySale> list_history(db::Connection& c, std::int64_t boutique_id,
                                     std::optional<std::int64_t> vente_id) {
  std::deque<HistorySale> sales;
  HistoryCursor cursor(c, boutique_id, vente_id);
  HistorySale sale;
  while (cursor.next(sale)) sales.push_back(sale);
  return sales;
}

// The UPDATE touches only `updated_at`; its row count, read from `changes()` right after it runs,
// doubles as the existence test within the shop.
bool claim_sale(db::Connection& c, std::int64_t boutique_id, std::int64_t vente_id) {
  auto s = c.cached(
      "UPDATE ventes SET updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
      "WHERE id = ?1 AND boutique_id = ?2");
  s->bind(1, vente_id).bind(2, boutique_id);
  s->run();
  return c.changes() > 0;
}

std::optional<SaleState> find_sale(db::Connection& c, std::int64_t boutique_id,
                                   std::int64_t vente_id) {
  auto s = c.cached(
      "SELECT id, statut, is_proforma, type_paiement, moyen_paiement, montant_total, remise, "
      "surplus, montant_restant FROM ventes WHERE id = ?1 AND boutique_id = ?2");
  s->bind(1, vente_id).bind(2, boutique_id);
  if (!s->step()) return std::nullopt;
  // `is_proforma` is stored as an integer; any nonzero value reads as true.
  return SaleState{.id = s->int64(0),
                   .statut = s->text(1),
                   .is_proforma = s->int64(2) != 0,
                   .type_paiement = s->text(3),
                   .moyen_paiement = s->optional_text(4),
                   .montant_total = s->int64(5),
                   .remise = s->int64(6),
                   .surplus = s->int64(7),
                   .montant_restant = s->int64(8)};
}

// Filters by sale only, not by shop: callers pass a sale already found in the shop. Lines come in
// id order.
std::vector<LineState> sale_lines(db::Connection& c, std::int64_t vente_id) {
  auto s = c.cached(
      "SELECT id, produit_id, nom_produit, quantite_milliemes, prix_base, surplus_unitaire, "
      "prix_unitaire, remise FROM detail_ventes WHERE vente_id = ?1 ORDER BY id");
  s->bind(1, vente_id);
  std::vector<LineState> lines;
  while (s->step()) {
    lines.push_back(LineState{.id = s->int64(0),
                              .produit_id = s->int64(1),
                              .nom = s->text(2),
                              .quantite = s->int64(3),
                              .prix_base = s->int64(4),
                              .surplus_unitaire = s->int64(5),
                              .prix_unitaire = s->int64(6),
                              .remise = s->int64(7)});
  }
  return lines;
}

void update_line(db::Connection& c, const LineUpdate& l) {
  auto s = c.cached(
      "UPDATE detail_ventes SET quantite_milliemes = ?2, prix_unitaire = ?3, remise = ?4, "
      "surplus = ?5, montant_total = ?6 WHERE id = ?1");
  s->bind(1, l.id).bind(2, l.quantite).bind(3, l.prix_unitaire).bind(4, l.remise);
  s->bind(5, l.surplus).bind(6, l.montant_total);
  s->run();
}

// Also refreshes `updated_at`, as `claim_sale` does.
void update_sale(db::Connection& c, const SaleUpdate& v) {
  auto s = c.cached(
      "UPDATE ventes SET montant_total = ?2, remise = ?3, surplus = ?4, montant_restant = ?5, "
      "statut = ?6, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?1");
  s->bind(1, v.vente_id).bind(2, v.montant_total).bind(3, v.remise).bind(4, v.surplus);
  s->bind(5, v.montant_restant).bind(6, v.statut);
  s->run();
}

// Returns the new row's id through RETURNING; that id is what the lines, stock and cash movements
// and the ledger entry refer to.
std::int64_t insert_return(db::Connection& c, const ReturnRow& r) {
  auto s = c.cached(R"sql(
INSERT INTO retours_vente (boutique_id, vente_id, nature, date_retour, date_client, user_id,
  ancien_net, nouveau_net, ancienne_remise, nouvelle_remise, ancien_restant, nouveau_restant,
  difference, montant_caisse, moyen, cle)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)
RETURNING id
)sql");
  s->bind(1, r.boutique_id).bind(2, r.vente_id).bind(3, r.nature).bind(4, r.date_retour);
  s->bind(5, r.date_client).bind(6, r.user_id).bind(7, r.ancien_net).bind(8, r.nouveau_net);
  s->bind(9, r.ancienne_remise).bind(10, r.nouvelle_remise).bind(11, r.ancien_restant);
  s->bind(12, r.nouveau_restant).bind(13, r.difference).bind(14, r.montant_caisse);
  s->bind(15, r.moyen).bind(16, r.cle);
  return db::inserted_id(*s);
}

void insert_return_line(db::Connection& c, const ReturnLineRow& r) {
  auto s = c.cached(R"sql(
INSERT INTO retour_lignes (retour_id, detail_vente_id, produit_id, ancienne_quantite,
  nouvelle_quantite, ancien_prix, nouveau_prix, ancienne_remise, nouvelle_remise)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)
)sql");
  s->bind(1, r.retour_id).bind(2, r.detail_vente_id).bind(3, r.produit_id);
  s->bind(4, r.ancienne_quantite).bind(5, r.nouvelle_quantite).bind(6, r.ancien_prix);
  s->bind(7, r.nouveau_prix).bind(8, r.ancienne_remise).bind(9, r.nouvelle_remise);
  s->run();
}

// Run after the entry is posted, since the entry itself already needs the return's id as its
// source.
void link_return_entry(db::Connection& c, std::int64_t retour_id, std::int64_t ecriture_id) {
  auto s = c.cached("UPDATE retours_vente SET ecriture_id = ?2 WHERE id = ?1");
  s->bind(1, retour_id).bind(2, ecriture_id);
  s->run();
}

// Looked up per shop, so the same key from two shops does not collide here.
std::optional<std::int64_t> find_return_by_key(db::Connection& c, std::int64_t boutique_id,
                                               const std::string& cle) {
  auto s = c.cached("SELECT id FROM retours_vente WHERE boutique_id = ?1 AND cle = ?2");
  s->bind(1, boutique_id).bind(2, cle);
  if (!s->step()) return std::nullopt;
  return s->int64(0);
}

// Totals by account the class-7 lines of the sale's own entries and of entries from its
// corrections of nature `retour`; cancellations are left out. A sale crediting 701 with 10000 and
// a correction debiting it 2000 give one row (701, 2000, 10000).
std::vector<AccountBalance> income_postings(db::Connection& c, std::int64_t boutique_id,
                                            std::int64_t vente_id) {
  auto s = c.cached(R"sql(
SELECT l.compte_id, SUM(l.debit), SUM(l.credit)
FROM ecriture_lignes l
JOIN ecritures e ON e.id = l.ecriture_id
JOIN comptes k ON k.id = l.compte_id
WHERE e.boutique_id = ?1 AND k.classe = 7
  AND ((e.source_type = 'vente' AND e.source_id = ?2)
    OR (e.source_type = 'retour' AND e.source_id IN (
          SELECT id FROM retours_vente WHERE vente_id = ?2 AND nature = 'retour')))
GROUP BY l.compte_id
ORDER BY l.compte_id
)sql");
  s->bind(1, boutique_id).bind(2, vente_id);
  std::vector<AccountBalance> list;
  while (s->step()) list.push_back({s->int64(0), s->int64(1), s->int64(2)});
  return list;
}

}  // namespace tobaro::history
