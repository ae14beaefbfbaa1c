/*
 * Reads a shop's turnover figures and its invoice register directly from the sales tables. months
 * runs two grouped queries over a half-open day range and fills a twelve-slot array by month.
 * turnover calls it once for the whole year, and again for a day range, then filters the months
 * and totals them. invoices lists the invoiced sales. Every query shares the kFirm filter, bound
 * in order to the shop, the first day and the end.
 */
#include "modules/accounting/trade_views.hpp"

#include <fmt/format.h>

#include "util/checked.hpp"

namespace tobaro::accounting {
namespace {

// Firm sales only: a cancelled sale and a quote are no turnover.
constexpr std::string_view kFirm =
    "v.boutique_id = ?1 AND v.statut <> 'annulee' AND v.statut <> 'proforma' "
    "AND v.is_proforma = 0 AND v.date_vente >= ?2 AND v.date_vente < ?3";

// Per month of [from, to): Σ net of the sales, then Σ quantities and costs of their lines;
// two grouped queries, each row of one month.
std::array<MonthFigures, 12> months(db::Connection& c, std::int64_t boutique_id,
                                    const std::string& from, const std::string& to) {
  // Each slot carries its month number even when no row fills it.
  std::array<MonthFigures, 12> out{};
  for (int m = 0; m < 12; ++m) out[m].mois = m + 1;
  // Rows are grouped by the month digits alone, so a range spanning several years would add the
  // same month of each year into one slot.
  auto sales = c.prepare(fmt::format(
      "SELECT CAST(substr(v.date_vente, 6, 2) AS INTEGER), CAST(SUM(v.montant_total) AS BIGINT) "
      "FROM ventes v WHERE {} GROUP BY substr(v.date_vente, 6, 2)",
      kFirm));
  sales.bind(1, boutique_id).bind(2, from).bind(3, to);
  while (sales.step()) {
    const auto m = sales.int64(0);
    // Month values outside 1–12 are ignored.
    if (m >= 1 && m <= 12) out[m - 1].ca = sales.int64(1);
  }
  auto lines =
      c.prepare(fmt::format("SELECT CAST(substr(v.date_vente, 6, 2) AS INTEGER), "
                            "CAST(SUM(d.quantite_milliemes) AS BIGINT), "
                            "CAST(SUM(d.quantite_milliemes * d.prix_achat) AS BIGINT) "
                            "FROM ventes v JOIN detail_ventes d ON d.vente_id = v.id WHERE {} "
                            "GROUP BY substr(v.date_vente, 6, 2)",
                            kFirm));
  lines.bind(1, boutique_id).bind(2, from).bind(3, to);
  while (lines.step()) {
    const auto m = lines.int64(0);
    if (m < 1 || m > 12) continue;
    out[m - 1].quantite = lines.int64(1);
    // Costs in thousandths of FCFA, rounded to the franc.
    out[m - 1].cout_achat = (lines.int64(2) + 500) / 1000;
  }
  return out;
}

// A month counts as having sales when either its amount or its quantity is nonzero.
bool has_sales(const MonthFigures& m) { return m.ca != 0 || m.quantite != 0; }

}  // namespace

Turnover TradeViewService::turnover(std::int64_t boutique_id, const TurnoverQuery& q) {
  return db_.read([&](db::Connection& c) {
    Turnover t;
    auto years = c.prepare(
        "SELECT annee, is_active FROM annees_vente WHERE boutique_id = ?1 ORDER BY annee DESC");
    years.bind(1, boutique_id);
    while (years.step()) {
      // Years come newest first, so annee_actuelle becomes the newest active year; when no year is
      // active, it falls back to the year asked.
      t.par_annee.push_back({static_cast<int>(years.int64(0)), years.int64(1) != 0});
      if (t.annee_actuelle == 0 && years.int64(1) != 0) t.annee_actuelle = t.par_annee.back().annee;
    }
    if (t.annee_actuelle == 0) t.annee_actuelle = q.annee;
    const std::string year_start = fmt::format("{:04}-01-01", q.annee);
    const std::string year_end = fmt::format("{:04}-01-01", q.annee + 1);
    const auto whole = months(c, boutique_id, year_start, year_end);
    t.mois_global.assign(whole.begin(), whole.end());
    // filtered starts as the whole year and stays so when neither a month nor both days are given.
    // With both days, the range is read again: "T99" after the end day sorts after any time stamp
    // on that day.
    std::array<MonthFigures, 12> filtered = whole;
    if (q.mois) {
      // The chosen month keeps its figures, and every other month is reset to zero with its number
      // kept.
      for (auto& m : filtered) {
        if (m.mois != *q.mois) m = MonthFigures{.mois = m.mois};
      }
    } else if (!q.date_debut.empty() && !q.date_fin.empty()) {
      // The end day counts whole: sales are stamped with their time.
      filtered = months(c, boutique_id, q.date_debut, q.date_fin + "T99");
    }
    // Totals add only the months kept in par_mois.
    for (const MonthFigures& m : filtered) {
      if (!has_sales(m)) continue;
      t.par_mois.push_back(m);
      t.total.ca = util::checked_add(t.total.ca, m.ca);
      t.total.quantite = util::checked_add(t.total.quantite, m.quantite);
      t.total.cout_achat = util::checked_add(t.total.cout_achat, m.cout_achat);
    }
    return t;
  });
}

std::vector<InvoiceRow> TradeViewService::invoices(std::int64_t boutique_id,
                                                   std::optional<int> annee) {
  return db_.read([&](db::Connection& c) {
    // A sale is listed only if factures has a row with the same id, and a subquery counts its
    // detail lines. Sales on the same day are ordered by descending id.
    auto s = c.prepare(fmt::format(
        "SELECT v.id, v.date_vente, v.client_nom, v.client_numero, "
        "(SELECT COUNT(*) FROM detail_ventes d WHERE d.vente_id = v.id), v.montant_total, "
        "v.montant_restant FROM ventes v JOIN factures f ON f.id = v.id WHERE {} "
        "ORDER BY v.date_vente DESC, v.id DESC",
        kFirm));
    s.bind(1, boutique_id);
    // Without a year, the range runs from "0000-01-01" to "9999-12-31".
    s.bind(2, annee ? fmt::format("{:04}-01-01", *annee) : std::string("0000-01-01"));
    s.bind(3, annee ? fmt::format("{:04}-01-01", *annee + 1) : std::string("9999-12-31"));
    std::vector<InvoiceRow> rows;
    while (s.step()) {
      rows.push_back(InvoiceRow{.id = s.int64(0),
                                .date_vente = s.text(1),
                                .client_nom = s.text(2),
                                .client_telephone = s.text(3),
                                .lignes = s.int64(4),
                                .montant = s.int64(5),
                                .restant = s.int64(6)});
    }
    return rows;
  });
}

}  // namespace tobaro::accounting
