/*
 * Reads and writes the closing module's tables through cached prepared statements on a connection
 * the caller supplies. The tables cover the rows a day's figures are computed from, the stored
 * daily reports, and the cash closings (Z tickets) linked to them. Each function runs its
 * statements in turn and maps columns by position into the structs of repository.hpp, so every
 * SELECT list and its read_* helper must keep the same order. Every SELECT is filtered by the
 * shop, and callers pass the connection of their own read or write.
 */
#include "modules/closings/repository.hpp"

#include "util/checked.hpp"
#include "util/time.hpp"

namespace tobaro::closings {
namespace {

// The shop's firm sales of a day: proformas never count. A converted proforma is dated by its
// conversion instant, which the range takes in as well as a plain day.
constexpr const char* kSalesOfDay =
    "v.boutique_id = ?1 AND v.date_vente >= ?2 AND v.date_vente < ?3 AND v.is_proforma = 0 "
    "AND v.statut <> 'proforma'";

}  // namespace

// Runs six queries and fills one DayRows from them. Sales are picked by comparing the date_vente
// text against this day and the next, so any stamp on that calendar day falls in. Returns and till
// movements use the instant bounds, while installments and expenses must match the day exactly.
// The figures themselves are left to compute_figures.
DayRows read_day_rows(db::Connection& c, std::int64_t boutique_id, std::string_view day,
                      const cash::DayBounds& bounds) {
  DayRows rows;
  // This is the exclusive upper bound of the sales range. If add_days yields no value, the bound
  // equals the day itself and both sales queries select nothing.
  const std::string next = util::add_days(day, 1).value_or(std::string(day));
  {
    // The correlated subquery takes ancien_net from the sale's lowest-id return row, which is the
    // net before its first return or cancellation. It is NULL when the sale has no such row.
    auto s = c.cached(
        std::string("SELECT v.montant_total, v.type_paiement, COALESCE(v.moyen_paiement, ''), "
                    "v.montant_avance, v.statut, (SELECT r.ancien_net FROM retours_vente r "
                    "WHERE r.vente_id = v.id ORDER BY r.id LIMIT 1) FROM ventes v WHERE ") +
        kSalesOfDay);
    s->bind(1, boutique_id).bind(2, day).bind(3, next);
    while (s->step()) {
      DaySale v;
      v.montant_total = s->int64(0);
      v.type_paiement = s->text(1);
      v.moyen_paiement = s->text(2);
      v.montant_avance = s->int64(3);
      // Only the exact status text "annulee" marks a sale as cancelled. Cancelled sales are still
      // read, so their money counts on their own day.
      v.annulee = s->text_view(4) == "annulee";
      // net_initial stays empty for a sale with no return row, which tells it apart from a sale
      // whose net was brought down to zero.
      if (!s->is_null(5)) v.net_initial = s->int64(5);
      rows.ventes.push_back(std::move(v));
    }
  }
  {
    // Cost of goods sums every line of the day's firm sales that are not cancelled.
    // quantite_milliemes is multiplied by prix_achat as stored, with no scaling in this function.
    auto s =
        c.cached(std::string("SELECT d.quantite_milliemes, d.prix_achat FROM detail_ventes d JOIN "
                             "ventes v ON v.id = d.vente_id WHERE v.statut <> 'annulee' AND ") +
                 kSalesOfDay);
    s->bind(1, boutique_id).bind(2, day).bind(3, next);
    while (s->step()) {
      // The checked helpers are used so that an amount too large to fit ends in the util::Overflow
      // path, which the service maps to a 422.
      rows.cout_marchandises =
          util::checked_add(rows.cout_marchandises, util::checked_times(s->int64(1), s->int64(0)));
    }
  }
  {
    // Only rows of nature 'retour' on sales not cancelled since are taken, dated within the local
    // day's instant bounds. Each adds ancien_net − nouveau_net, so a net going from 12000 to 9000
    // adds 3000.
    auto s = c.cached(
        "SELECT r.ancien_net, r.nouveau_net FROM retours_vente r JOIN ventes v ON v.id = "
        "r.vente_id WHERE r.boutique_id = ?1 AND r.nature = 'retour' AND v.statut <> 'annulee' "
        "AND r.date_retour >= ?2 AND r.date_retour < ?3");
    s->bind(1, boutique_id).bind(2, bounds.start).bind(3, bounds.end);
    while (s->step()) {
      rows.reductions_retours =
          util::checked_add(rows.reductions_retours, util::checked_sub(s->int64(0), s->int64(1)));
    }
  }
  {
    // Refund movements are kept row by row with their mode and signed amount, for compute_figures
    // to sort by mode.
    auto s = c.cached(
        "SELECT moyen, montant FROM mouvements_caisse WHERE boutique_id = ?1 AND motif IN "
        "('retour', 'annulation') AND date_mouvement >= ?2 AND date_mouvement < ?3");
    s->bind(1, boutique_id).bind(2, bounds.start).bind(3, bounds.end);
    while (s->step()) rows.remboursements.push_back(ModeAmount{s->text(0), s->int64(1)});
  }
  {
    // Installments and expenses carry a plain day column, so they match the local day directly
    // rather than through instant bounds.
    auto s = c.cached(
        "SELECT mode_paiement, montant FROM paiements_credit WHERE boutique_id = ?1 AND "
        "date_paiement = ?2");
    s->bind(1, boutique_id).bind(2, day);
    while (s->step()) rows.versements.push_back(ModeAmount{s->text(0), s->int64(1)});
  }
  {
    auto s = c.cached(
        "SELECT mode_paiement, montant FROM depenses WHERE boutique_id = ?1 AND "
        "date_depense = ?2");
    s->bind(1, boutique_id).bind(2, day);
    while (s->step()) rows.depenses.push_back(ModeAmount{s->text(0), s->int64(1)});
  }
  return rows;
}

// Takes the most recent closing strictly before the day, however many days back, and answers its
// counted cash. A closing on the day itself is ignored, and a shop with no earlier closing starts
// from 0.
std::int64_t last_counted_cash(db::Connection& c, std::int64_t boutique_id, std::string_view day) {
  auto s = c.cached(
      "SELECT total_especes_physique FROM clotures_caisse WHERE boutique_id = ?1 AND jour < ?2 "
      "ORDER BY jour DESC LIMIT 1");
  s->bind(1, boutique_id).bind(2, day);
  return s->step() ? s->int64(0) : 0;
}

// A missing shop row leaves the struct's defaults in place. An empty currency or zone read from
// the row is reset to FCFA or UTC, but an empty country code is kept as read, and phone_digits
// falls back for it.
ShopInfo shop_info(db::Connection& c, std::int64_t boutique_id) {
  auto s = c.cached(
      "SELECT nom, adresse, telephone, devise, time_zone, indicatif_pays FROM boutiques "
      "WHERE id = ?1");
  s->bind(1, boutique_id);
  ShopInfo info;
  if (s->step()) {
    info.nom = s->text(0);
    info.adresse = s->text(1);
    info.telephone = s->text(2);
    info.devise = s->text(3);
    info.time_zone = s->text(4);
    info.indicatif_pays = s->text(5);
  }
  if (info.devise.empty()) info.devise = "FCFA";
  if (info.time_zone.empty()) info.time_zone = "UTC";
  return info;
}

// Looks up the shop's report for the day first, then updates it in place or inserts it, so a
// second call for the same day refreshes the first report instead of adding one. The figures go
// both as full JSON in chiffres and as the summary columns the list shows.
StoredReport store_report(db::Connection& c, std::int64_t boutique_id, std::string_view day,
                          const DayFigures& f, std::string_view instant) {
  StoredReport out;
  {
    auto s = c.cached("SELECT id FROM rapports_journaliers WHERE boutique_id = ?1 AND jour = ?2");
    s->bind(1, boutique_id).bind(2, day);
    if (s->step()) {
      out.id = s->int64(0);
      out.existed = true;
    }
  }
  // The JSON is serialised once and used by whichever branch runs.
  const std::string chiffres = figures_to_json(f).dump();
  if (out.existed) {
    auto s = c.cached(
        "UPDATE rapports_journaliers SET chiffres = ?2, total_ventes = ?3, total_depenses = ?4, "
        "benefice_net = ?5, nombre_ventes = ?6, nombre_depenses = ?7, updated_at = ?8 "
        "WHERE id = ?1");
    s->bind(1, out.id).bind(2, chiffres).bind(3, f.ventes_net).bind(4, f.total_depenses);
    s->bind(5, f.benefice_net).bind(6, f.nombre_ventes).bind(7, f.nombre_depenses);
    // Only updated_at moves on a refresh; created_at keeps the first generation's instant.
    s->bind(8, instant);
    s->run();
    return out;
  }
  // A single instant, bound once as ?9, fills both created_at and updated_at of a new report.
  auto s = c.cached(
      "INSERT INTO rapports_journaliers (boutique_id, jour, chiffres, total_ventes, "
      "total_depenses, benefice_net, nombre_ventes, nombre_depenses, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9) RETURNING id");
  s->bind(1, boutique_id).bind(2, day).bind(3, chiffres).bind(4, f.ventes_net);
  s->bind(5, f.total_depenses).bind(6, f.benefice_net).bind(7, f.nombre_ventes);
  s->bind(8, f.nombre_depenses).bind(9, instant);
  // existed stays false on this path, and the route answers 201 for it.
  out.id = db::inserted_id(*s);
  return out;
}

namespace {

// Column list shared by find_report and list_reports. The LEFT JOIN keeps reports of days not yet
// closed, whose closing columns come back NULL. The trailing space lets a WHERE clause be appended
// directly.
constexpr const char* kReportColumns =
    "r.id, r.boutique_id, r.jour, r.chiffres, r.total_ventes, r.total_depenses, r.benefice_net, "
    "r.nombre_ventes, r.nombre_depenses, r.sent_at, b.nom, b.devise, k.total_especes_physique, "
    "k.ecart_caisse FROM rapports_journaliers r JOIN boutiques b ON b.id = r.boutique_id "
    "LEFT JOIN clotures_caisse k ON k.rapport_id = r.id ";

// Reads by position in kReportColumns order, so a change to either must be mirrored in the other.
ReportRow read_report(db::Statement& s) {
  ReportRow r;
  r.id = s.int64(0);
  r.boutique_id = s.int64(1);
  r.jour = s.text(2);
  r.chiffres = s.text(3);
  r.total_ventes = s.int64(4);
  r.total_depenses = s.int64(5);
  r.benefice_net = s.int64(6);
  r.nombre_ventes = s.int64(7);
  r.nombre_depenses = s.int64(8);
  r.sent_at = s.optional_text(9);
  r.boutique_nom = s.text(10);
  r.devise = s.text(11);
  // NULL closing columns leave these optionals empty, which is how a report without a closing
  // shows.
  if (!s.is_null(12)) r.total_especes_physique = s.int64(12);
  if (!s.is_null(13)) r.ecart_caisse = s.int64(13);
  return r;
}

}  // namespace

// Matching on both id and shop means an id belonging to another shop reads as not found.
std::optional<ReportRow> find_report(db::Connection& c, std::int64_t boutique_id, std::int64_t id) {
  auto s =
      c.cached(std::string("SELECT ") + kReportColumns + "WHERE r.id = ?1 AND r.boutique_id = ?2");
  s->bind(1, id).bind(2, boutique_id);
  if (!s->step()) return std::nullopt;
  return read_report(*s);
}

// Updates by id alone; the service first finds the report within the caller's shop.
void mark_report_sent(db::Connection& c, std::int64_t id, std::string_view instant) {
  auto s = c.cached("UPDATE rapports_journaliers SET sent_at = ?2 WHERE id = ?1");
  s->bind(1, id).bind(2, instant);
  s->run();
}

// Answers one page of the shop's reports, newest day first, plus the count of all rows matching
// the same filter so the client can page. limit and offset come from the caller.
ReportPage list_reports(db::Connection& c, std::int64_t boutique_id, const ReportFilter& f,
                        std::int64_t limit, std::int64_t offset) {
  // Empty texts stand for "no filter", so that one statement serves every combination.
  constexpr const char* kWhere =
      "WHERE r.boutique_id = ?1 AND (?2 = '' OR r.jour >= ?2) AND (?3 = '' OR r.jour <= ?3) "
      "AND (?4 = '' OR r.jour LIKE ?4 OR lower(b.nom) LIKE ?4) ";
  // Search matches as a substring through "%text%". An empty search binds '' and disables the
  // clause. Day bounds compare as text, which orders YYYY-MM-DD values correctly.
  const std::string pattern = f.search.empty() ? std::string() : "%" + f.search + "%";
  ReportPage page;
  {
    // The count uses the same join and WHERE as the page, so total and rows agree.
    auto s = c.cached(
        std::string("SELECT COUNT(*) FROM rapports_journaliers r JOIN boutiques b ON b.id = "
                    "r.boutique_id ") +
        kWhere);
    s->bind(1, boutique_id).bind(2, f.start_date).bind(3, f.end_date).bind(4, pattern);
    if (s->step()) page.total = s->int64(0);
  }
  auto s = c.cached(std::string("SELECT ") + kReportColumns + kWhere +
                    "ORDER BY r.jour DESC LIMIT ?5 OFFSET ?6");
  s->bind(1, boutique_id).bind(2, f.start_date).bind(3, f.end_date).bind(4, pattern);
  s->bind(5, limit).bind(6, offset);
  while (s->step()) page.rows.push_back(read_report(*s));
  return page;
}

namespace {

// Column list of both closing lookups. The LEFT JOIN and COALESCE give an empty name when user_id
// is NULL or the user row is gone.
constexpr const char* kClosingColumns =
    "k.id, k.rapport_id, k.boutique_id, k.jour, k.numero_ticket_z, k.fond_de_caisse, "
    "k.solde_theorique, k.total_especes_physique, k.total_especes_envoye, k.ecart_caisse, "
    "k.billetage, k.notes, k.chiffres, k.user_id, COALESCE(u.name, ''), k.ecriture_id, "
    "k.created_at FROM clotures_caisse k LEFT JOIN users u ON u.id = k.user_id ";

// Reads by position in kClosingColumns order; total_especes_envoye, user_id and ecriture_id stay
// empty when NULL.
ClosingRow read_closing(db::Statement& s) {
  ClosingRow k;
  k.id = s.int64(0);
  k.rapport_id = s.int64(1);
  k.boutique_id = s.int64(2);
  k.jour = s.text(3);
  k.numero_ticket_z = s.int64(4);
  k.fond_de_caisse = s.int64(5);
  k.solde_theorique = s.int64(6);
  k.total_especes_physique = s.int64(7);
  if (!s.is_null(8)) k.total_especes_envoye = s.int64(8);
  k.ecart_caisse = s.int64(9);
  k.billetage = s.text(10);
  k.notes = s.text(11);
  k.chiffres = s.text(12);
  if (!s.is_null(13)) k.user_id = s.int64(13);
  k.cloture_par = s.text(14);
  if (!s.is_null(15)) k.ecriture_id = s.int64(15);
  k.created_at = s.text(16);
  return k;
}

}  // namespace

// The service uses the presence of this row as its closed-day test in session and generate.
std::optional<ClosingRow> find_closing_of_day(db::Connection& c, std::int64_t boutique_id,
                                              std::string_view day) {
  auto s = c.cached(std::string("SELECT ") + kClosingColumns +
                    "WHERE k.boutique_id = ?1 AND k.jour = ?2");
  s->bind(1, boutique_id).bind(2, day);
  if (!s->step()) return std::nullopt;
  return read_closing(*s);
}

std::optional<ClosingRow> find_closing_of_report(db::Connection& c, std::int64_t boutique_id,
                                                 std::int64_t rapport_id) {
  auto s = c.cached(std::string("SELECT ") + kClosingColumns +
                    "WHERE k.boutique_id = ?1 AND k.rapport_id = ?2");
  s->bind(1, boutique_id).bind(2, rapport_id);
  if (!s->step()) return std::nullopt;
  return read_closing(*s);
}

// Z numbers run per shop as the highest used plus one, so a shop's first closing gets 1. Gaps
// below the maximum are never reused.
std::int64_t next_ticket_number(db::Connection& c, std::int64_t boutique_id) {
  auto s = c.cached(
      "SELECT COALESCE(MAX(numero_ticket_z), 0) + 1 FROM clotures_caisse WHERE boutique_id = ?1");
  s->bind(1, boutique_id);
  // The aggregate query yields a row even for a shop without closings, so the 1 here is only a
  // fallback.
  return s->step() ? s->int64(0) : 1;
}

// id and ecriture_id are not inserted. The new id is returned, and the ledger entry is attached
// later through set_closing_entry, because that entry needs this id as its source.
std::int64_t insert_closing(db::Connection& c, const ClosingRow& k) {
  auto s = c.cached(
      "INSERT INTO clotures_caisse (rapport_id, boutique_id, jour, numero_ticket_z, "
      "fond_de_caisse, solde_theorique, total_especes_physique, total_especes_envoye, "
      "ecart_caisse, billetage, notes, chiffres, user_id, created_at) VALUES (?1, ?2, ?3, ?4, "
      "?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) RETURNING id");
  s->bind(1, k.rapport_id).bind(2, k.boutique_id).bind(3, k.jour).bind(4, k.numero_ticket_z);
  s->bind(5, k.fond_de_caisse).bind(6, k.solde_theorique).bind(7, k.total_especes_physique);
  s->bind(8, k.total_especes_envoye).bind(9, k.ecart_caisse).bind(10, k.billetage);
  s->bind(11, k.notes).bind(12, k.chiffres).bind(13, k.user_id).bind(14, k.created_at);
  return db::inserted_id(*s);
}

void set_closing_entry(db::Connection& c, std::int64_t id, std::int64_t ecriture_id) {
  auto s = c.cached("UPDATE clotures_caisse SET ecriture_id = ?2 WHERE id = ?1");
  s->bind(1, id).bind(2, ecriture_id);
  s->run();
}

}  // namespace tobaro::closings
