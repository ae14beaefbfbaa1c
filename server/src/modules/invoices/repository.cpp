#include "modules/invoices/repository.hpp"

#include <fmt/format.h>

#include "util/decimal.hpp"
#include "util/time.hpp"
#include "util/zone_time.hpp"

namespace tobaro::invoices {
namespace {

// The invoice's date and time as the shop reads its clock. Sales keep their day (the shop's)
// and the instant they were recorded (universal time); a conversion keeps its instant only.
// The time is shown when the recording instant falls on the sale's own day there: a sale
// synchronised later, or entered for an earlier day, shows its day alone.
std::string local_stamp(const std::string& dated, const std::string& recorded,
                        const std::string& zone) {
  const bool is_instant = dated.size() > 10;
  const auto at = util::unix_seconds_of(is_instant ? dated : recorded);
  if (!at) return dated;
  const std::int64_t local = *at + util::zone_offset(zone, *at).value_or(0);
  const std::string day = util::local_day(*at, zone);
  if (!is_instant && day != dated) return dated;
  const std::int64_t in_day = ((local % 86400) + 86400) % 86400;
  return fmt::format("{} {:02}:{:02}:{:02}", day, in_day / 3600, (in_day % 3600) / 60, in_day % 60);
}

}  // namespace

std::optional<InvoiceData> find_invoice(db::Connection& c, std::int64_t boutique_id,
                                        std::int64_t vente_id) {
  // The invoice row exists only for firm sales, so the join alone keeps proformas out.
  auto sale = c.cached(R"sql(
SELECT f.numero, f.date_facture, v.client_nom, v.client_numero, v.adresse, v.montant_total,
  v.remise, v.surplus, v.montant_avance, v.montant_restant, COALESCE(v.moyen_paiement, ''),
  v.statut, v.montant_recu, v.monnaie_rendue, COALESCE(u.name, ''), v.created_at, b.time_zone
FROM ventes v
JOIN factures f ON f.id = v.id AND f.boutique_id = v.boutique_id
JOIN boutiques b ON b.id = v.boutique_id
LEFT JOIN users u ON u.id = v.user_id
WHERE v.id = ?1 AND v.boutique_id = ?2 AND v.is_proforma = 0 AND v.statut <> 'proforma'
)sql");
  sale->bind(1, vente_id).bind(2, boutique_id);
  if (!sale->step()) return std::nullopt;
  InvoiceData data;
  data.vente_id = vente_id;
  int i = 0;
  data.numero = sale->text(i++);
  data.date_facture = sale->text(i++);
  data.nom_client = sale->text(i++);
  data.numero_client = sale->text(i++);
  data.adresse_client = sale->text(i++);
  data.montant_total = sale->int64(i++);
  data.montant_remis = sale->int64(i++);
  data.surplus = sale->int64(i++);
  data.montant_avance = sale->int64(i++);
  data.montant_restant = sale->int64(i++);
  data.moyen_paiement = sale->text(i++);
  data.statut = sale->text(i++);
  data.montant_recu = sale->int64(i++);
  data.monnaie_rendue = sale->int64(i++);
  data.nom_caissier = sale->text(i++);
  const std::string created_at = sale->text(i++);
  data.date_facture = local_stamp(data.date_facture, created_at, sale->text(i++));

  auto lines = c.cached(R"sql(
SELECT nom_produit, quantite_milliemes, prix_unitaire, prix_base, surplus
FROM detail_ventes WHERE vente_id = ?1 ORDER BY id
)sql");
  lines->bind(1, vente_id);
  while (lines->step()) {
    InvoiceLine line;
    line.nom_produit = lines->text(0);
    line.quantite = lines->int64(1);
    line.prix_unitaire = lines->int64(2);
    line.prix_base = lines->int64(3);
    line.surplus = lines->int64(4);
    // Before discounts, rounded as the sale rounded its own line totals.
    line.montant = util::divide_rounded(
        static_cast<util::Int128>(line.prix_unitaire) * line.quantite, util::kThousandth);
    data.lignes.push_back(std::move(line));
  }
  return data;
}

}  // namespace tobaro::invoices
