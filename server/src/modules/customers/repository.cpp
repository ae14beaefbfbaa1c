/*
 * SQL access to the clients table and to the sale, payment and shop rows that customer figures
 * come from, every statement cached on the connection. read_row follows kSelect's column order,
 * and bind_fields fills parameters 2 to 10, which insert and update share, so the select list, the
 * reader and both statements must change together. Most reads return rows by value; scan_sales
 * instead hands each sale to a callback.
 */
#include "modules/customers/repository.hpp"

namespace tobaro::customers {
namespace {

// Ends with a space so callers append their WHERE clause directly; columns 0 to 9 match read_row.
constexpr std::string_view kSelect =
    "SELECT id, nom, telephone, email, adresse, plafond_credit, nif, rccm, notes, created_at "
    "FROM clients ";

CustomerRow read_row(const db::Statement& s) {
  CustomerRow r;
  r.id = s.int64(0);
  r.nom = s.text(1);
  r.telephone = s.optional_text(2);
  r.email = s.optional_text(3);
  r.adresse = s.optional_text(4);
  // A null ceiling stays none rather than reading as 0.
  if (!s.is_null(5)) r.plafond_credit = s.int64(5);
  r.nif = s.optional_text(6);
  r.rccm = s.optional_text(7);
  r.notes = s.optional_text(8);
  r.created_at = s.text(9);
  return r;
}

// Parameter 1 is left to the caller (boutique_id on insert, id on update), and 11 to insert's key.
void bind_fields(db::Statement& s, const CustomerFields& f) {
  s.bind(2, f.nom)
      .bind(3, f.telephone)
      .bind(4, f.telephone_cle)
      .bind(5, f.email)
      .bind(6, f.adresse)
      .bind(7, f.plafond_credit)
      .bind(8, f.nif)
      .bind(9, f.rccm)
      .bind(10, f.notes);
}

}  // namespace

std::vector<CustomerRow> list_customers(db::Connection& c, std::int64_t boutique_id) {
  // id breaks ties between equal lowered names, so the order is stable.
  auto s = c.cached(std::string(kSelect) + "WHERE boutique_id = ?1 ORDER BY lower(nom), id");
  s->bind(1, boutique_id);
  std::vector<CustomerRow> out;
  while (s->step()) out.push_back(read_row(*s));
  return out;
}

std::optional<CustomerRow> find_customer(db::Connection& c, std::int64_t boutique_id,
                                         std::int64_t id) {
  // Both id and shop must match, so a customer of another shop is not found.
  auto s = c.cached(std::string(kSelect) + "WHERE id = ?1 AND boutique_id = ?2");
  s->bind(1, id).bind(2, boutique_id);
  if (!s->step()) return std::nullopt;
  return read_row(*s);
}

std::optional<std::int64_t> find_by_key(db::Connection& c, std::int64_t boutique_id,
                                        std::string_view cle) {
  auto s = c.cached("SELECT id FROM clients WHERE boutique_id = ?1 AND cle_idempotence = ?2");
  s->bind(1, boutique_id).bind(2, cle);
  if (!s->step()) return std::nullopt;
  return s->int64(0);
}

bool phone_taken(db::Connection& c, std::int64_t boutique_id, std::string_view cle,
                 std::optional<std::int64_t> except_id) {
  // With except_id none every holder of the key counts; otherwise the customer being updated is
  // left out. The cast lets one parameter be tested for null and compared.
  auto s = c.cached(
      "SELECT 1 FROM clients WHERE boutique_id = ?1 AND telephone_cle = ?2 "
      "AND (CAST(?3 AS INTEGER) IS NULL OR id <> ?3)");
  s->bind(1, boutique_id).bind(2, cle).bind(3, except_id);
  return s->step();
}

// Not limited to a shop, and counts sales of every statut.
bool has_sales(db::Connection& c, std::int64_t client_id) {
  auto s = c.cached("SELECT 1 FROM ventes WHERE client_id = ?1 LIMIT 1");
  s->bind(1, client_id);
  return s->step();
}

// A none client_id scans every linked customer of the shop; proformas and cancelled sales are left
// out, newest first with id breaking ties. One SaleFact is reused for every row, so visit must
// copy it to keep it.
void scan_sales(db::Connection& c, std::int64_t boutique_id, std::optional<std::int64_t> client_id,
                const std::function<void(const SaleFact&)>& visit) {
  auto s = c.cached(R"sql(
SELECT client_id, id, date_vente, type_paiement, statut, montant_total, montant_restant,
  date_echeance
FROM ventes
WHERE boutique_id = ?1 AND client_id IS NOT NULL
  AND (CAST(?2 AS INTEGER) IS NULL OR client_id = ?2)
  AND is_proforma = 0 AND statut <> 'annulee' AND statut <> 'proforma'
ORDER BY date_vente DESC, id DESC
)sql");
  s->bind(1, boutique_id).bind(2, client_id);
  SaleFact f;
  while (s->step()) {
    f.client_id = s->int64(0);
    f.id = s->int64(1);
    f.date_vente = s->text(2);
    f.type_paiement = s->text(3);
    f.statut = s->text(4);
    f.montant_total = s->int64(5);
    f.montant_restant = s->int64(6);
    f.date_echeance = s->optional_text(7);
    visit(f);
  }
}

std::vector<PaymentFact> customer_payments(db::Connection& c, std::int64_t boutique_id,
                                           std::int64_t client_id) {
  // The shop and customer are checked through the payment's sale; the cashier name is empty when
  // no user row matches.
  auto s = c.cached(R"sql(
SELECT p.date_paiement, p.montant, p.mode_paiement, COALESCE(u.name, ''), p.notes
FROM paiements_credit p JOIN ventes v ON v.id = p.vente_id
LEFT JOIN users u ON u.id = p.user_id
WHERE v.boutique_id = ?1 AND v.client_id = ?2
ORDER BY p.date_paiement DESC, p.id DESC
)sql");
  s->bind(1, boutique_id).bind(2, client_id);
  std::vector<PaymentFact> out;
  while (s->step()) {
    out.push_back(PaymentFact{s->text(0), s->int64(1), s->text(2), s->text(3), s->text(4)});
  }
  return out;
}

Thresholds shop_thresholds(db::Connection& c, std::int64_t boutique_id) {
  auto s = c.cached(
      "SELECT seuil_bronze, seuil_argent, seuil_or, seuil_platine FROM boutiques WHERE id = ?1");
  s->bind(1, boutique_id);
  Thresholds t;
  // A missing shop row leaves the default thresholds.
  if (s->step()) t = Thresholds{s->int64(0), s->int64(1), s->int64(2), s->int64(3)};
  return t;
}

std::int64_t insert_customer(db::Connection& c, std::int64_t boutique_id, const CustomerFields& f,
                             const std::optional<std::string>& cle_idempotence) {
  auto s = c.cached(
      "INSERT INTO clients (boutique_id, nom, telephone, telephone_cle, email, adresse, "
      "plafond_credit, nif, rccm, notes, cle_idempotence) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) RETURNING id");
  s->bind(1, boutique_id);
  bind_fields(*s, f);
  s->bind(11, cle_idempotence);
  return db::inserted_id(*s);
}

// Matches by id alone, so the caller must have checked the shop first; updated_at gets the current
// UTC time with fractional seconds.
void update_customer(db::Connection& c, std::int64_t id, const CustomerFields& f) {
  auto s = c.cached(
      "UPDATE clients SET nom = ?2, telephone = ?3, telephone_cle = ?4, email = ?5, "
      "adresse = ?6, plafond_credit = ?7, nif = ?8, rccm = ?9, notes = ?10, "
      "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?1");
  s->bind(1, id);
  bind_fields(*s, f);
  s->run();
}

// Deletes by id alone, with no shop check.
void delete_customer(db::Connection& c, std::int64_t id) {
  auto s = c.cached("DELETE FROM clients WHERE id = ?1");
  s->bind(1, id);
  s->run();
}

}  // namespace tobaro::customers
