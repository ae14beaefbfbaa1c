#include "modules/accounting/trade_views.hpp"

#include <fmt/format.h>

#include "util/checked.hpp"
#include "util/time.hpp"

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
  std::array<MonthFigures, 12> out{};
  for (int m = 0; m < 12; ++m) out[m].mois = m + 1;
  auto sales = c.prepare(fmt::format(
      "SELECT CAST(substr(v.date_vente, 6, 2) AS INTEGER), CAST(SUM(v.montant_total) AS BIGINT) "
      "FROM ventes v WHERE {} GROUP BY substr(v.date_vente, 6, 2)",
      kFirm));
  sales.bind(1, boutique_id).bind(2, from).bind(3, to);
  while (sales.step()) {
    const auto m = sales.int64(0);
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

bool has_sales(const MonthFigures& m) { return m.ca != 0 || m.quantite != 0; }

}  // namespace

Turnover TradeViewService::turnover(std::int64_t boutique_id, const TurnoverQuery& q) {
  return db_.read([&](db::Connection& c) {
    Turnover t;
    auto years = c.prepare(
        "SELECT annee, is_active FROM annees_vente WHERE boutique_id = ?1 ORDER BY annee DESC");
    years.bind(1, boutique_id);
    while (years.step()) {
      t.par_annee.push_back({static_cast<int>(years.int64(0)), years.int64(1) != 0});
      if (t.annee_actuelle == 0 && years.int64(1) != 0) t.annee_actuelle = t.par_annee.back().annee;
    }
    if (t.annee_actuelle == 0) t.annee_actuelle = q.annee;
    const std::string year_start = fmt::format("{:04}-01-01", q.annee);
    const std::string year_end = fmt::format("{:04}-01-01", q.annee + 1);
    const auto whole = months(c, boutique_id, year_start, year_end);
    t.mois_global.assign(whole.begin(), whole.end());
    std::array<MonthFigures, 12> filtered = whole;
    if (q.mois) {
      for (auto& m : filtered) {
        if (m.mois != *q.mois) m = MonthFigures{.mois = m.mois};
      }
    } else if (!q.date_debut.empty() && !q.date_fin.empty()) {
      // The end day counts whole: sales are stamped with their time.
      filtered = months(c, boutique_id, q.date_debut, q.date_fin + "T99");
    }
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
    auto s = c.prepare(fmt::format(
        "SELECT v.id, v.date_vente, v.client_nom, v.client_numero, "
        "(SELECT COUNT(*) FROM detail_ventes d WHERE d.vente_id = v.id), v.montant_total, "
        "v.montant_restant FROM ventes v JOIN factures f ON f.id = v.id WHERE {} "
        "ORDER BY v.date_vente DESC, v.id DESC",
        kFirm));
    s.bind(1, boutique_id);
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

namespace {

using domain::Json;

double units(std::int64_t thousandths) { return static_cast<double>(thousandths) / 1000; }

std::int64_t value_of(std::int64_t thousandths, std::int64_t price) {
  return util::checked_narrow(util::Int128(thousandths) * price / 1000);
}

Json user_json(const db::Statement& s, int column) {
  return Json{{"name", s.is_null(column) ? std::string("Système") : s.text(column)}};
}

}  // namespace

Json TradeViewService::movement_journal(std::int64_t boutique_id, const std::string& debut,
                                        const std::string& fin) {
  const std::string from = debut.empty() && fin.empty()
                               ? fmt::format("{:04}-01-01", util::current_year_utc())
                               : (debut.empty() ? std::string("0000-01-01") : debut);
  // The end day counts whole: most records carry their time.
  const std::string to = (fin.empty() ? std::string("9999-12-31") : fin) + "T99";
  return db_.read([&](db::Connection& c) {
    Json items = Json::array();
    std::int64_t entrees = 0, sorties = 0, valeur_entrante = 0, valeur_sortante = 0;
    std::int64_t benefice = 0, surplus_total = 0, recettes = 0;

    // Firm sales with their lines, one query, lines folded under their sale.
    auto sales = c.prepare(fmt::format(
        "SELECT v.id, v.date_vente, v.client_nom, u.name, v.remise, v.surplus, v.montant_total, "
        "d.quantite_milliemes, d.prix_unitaire, d.prix_achat, d.remise, d.surplus, "
        "d.montant_total, d.nom_produit, p.reference, p.image, s.prix_vente, s.prix_achat "
        "FROM ventes v JOIN detail_ventes d ON d.vente_id = v.id "
        "LEFT JOIN users u ON u.id = v.user_id LEFT JOIN produits p ON p.id = d.produit_id "
        "LEFT JOIN stocks s ON s.produit_id = d.produit_id "
        "WHERE {} ORDER BY v.date_vente, v.id, d.id",
        kFirm));
    sales.bind(1, boutique_id).bind(2, from).bind(3, to);
    Json* group = nullptr;
    std::int64_t group_id = 0;
    while (sales.step()) {
      const std::int64_t id = sales.int64(0);
      if (!group || group_id != id) {
        const std::int64_t remise = sales.int64(4), surplus = sales.int64(5);
        items.push_back(Json{{"isGroup", true},
                             {"isReturn", false},
                             {"vente_id", id},
                             {"date", sales.text(1)},
                             {"description", fmt::format("Vente #{} - {}", id, sales.text(2))},
                             {"user", user_json(sales, 3)},
                             {"totalQuantite", 0.0},
                             {"totalRemise", remise},
                             {"totalSurplus", surplus},
                             {"impactNet", surplus - remise},
                             {"items", Json::array()}});
        group = &items.back();
        group_id = id;
        valeur_sortante = util::checked_add(valeur_sortante, sales.int64(6));
        surplus_total = util::checked_add(surplus_total, surplus);
        benefice = util::checked_add(benefice, surplus - remise);
      }
      const std::int64_t quantite = sales.int64(7), prix = sales.int64(8), cout = sales.int64(9);
      const std::int64_t marge = value_of(quantite, prix - cout);
      (*group)["totalQuantite"] = (*group)["totalQuantite"].get<double>() + units(quantite);
      (*group)["impactNet"] = (*group)["impactNet"].get<std::int64_t>() + marge;
      benefice = util::checked_add(benefice, marge);
      sorties = util::checked_add(sorties, quantite);
      (*group)["items"].push_back(
          Json{{"produit",
                {{"reference", sales.is_null(14) ? std::string() : sales.text(14)},
                 {"nom", sales.text(13)},
                 {"image", sales.is_null(15) ? Json(nullptr) : Json(sales.text(15))},
                 {"stock",
                  {{"prix_vente", sales.is_null(16) ? 0 : sales.int64(16)},
                   {"prix_achat", sales.is_null(17) ? 0 : sales.int64(17)}}}}},
               {"description", sales.text(13)},
               {"quantite", units(quantite)},
               {"prix_vente", prix},
               {"prix_achat", cout},
               {"remise", sales.int64(10)},
               {"surplus", sales.int64(11)},
               {"total", sales.int64(12)}});
    }

    // Returns and cancellations: what was given back.
    auto returns = c.prepare(
        "SELECT r.id, r.vente_id, r.nature, r.date_retour, u.name, r.ancien_net, r.nouveau_net, "
        "(SELECT CAST(COALESCE(SUM(l.ancienne_quantite - l.nouvelle_quantite), 0) AS BIGINT) "
        "FROM retour_lignes l WHERE l.retour_id = r.id) "
        "FROM retours_vente r LEFT JOIN users u ON u.id = r.user_id "
        "WHERE r.boutique_id = ?1 AND r.date_retour >= ?2 AND r.date_retour < ?3 ORDER BY r.id");
    returns.bind(1, boutique_id).bind(2, from).bind(3, to);
    while (returns.step()) {
      const bool cancellation = returns.text(2) == "annulation";
      items.push_back(
          Json{{"isGroup", true},
               {"isReturn", true},
               {"vente_id", returns.int64(1)},
               {"date", returns.text(3)},
               {"description", (cancellation ? "Annulation de la vente #" : "Retour sur vente #") +
                                   std::to_string(returns.int64(1))},
               {"user", user_json(returns, 4)},
               {"totalQuantite", units(returns.int64(7))},
               {"totalRemise", 0},
               {"totalSurplus", 0},
               {"impactNet", returns.int64(5) - returns.int64(6)},
               {"items", Json::array()}});
    }

    // Installments on credit sales.
    auto payments = c.prepare(
        "SELECT p.id, p.date_paiement, p.vente_id, p.mode_paiement, p.montant, u.name, "
        "v.statut, v.client_nom FROM paiements_credit p JOIN ventes v ON v.id = p.vente_id "
        "LEFT JOIN users u ON u.id = p.user_id WHERE p.boutique_id = ?1 "
        "AND p.date_paiement >= ?2 AND p.date_paiement < ?3 ORDER BY p.id");
    payments.bind(1, boutique_id).bind(2, from).bind(3, to);
    while (payments.step()) {
      recettes = util::checked_add(recettes, payments.int64(4));
      Json vente = Json::object();
      vente["statut"] = payments.text(6) == "credit" ? "en_attente" : "payee";
      vente["client"] = Json{{"nom", payments.text(7)}};
      items.push_back(Json{{"type", "paiement"},
                           {"id", payments.int64(0)},
                           {"date_paiement", payments.text(1)},
                           {"vente_id", payments.int64(2)},
                           {"mode_paiement", payments.text(3)},
                           {"montant", payments.int64(4)},
                           {"user", user_json(payments, 5)},
                           {"vente", std::move(vente)}});
    }

    // Every other stock movement: entries at their cost, exits at the value they took away.
    auto moves = c.prepare(
        "SELECT m.id, m.date, m.type, m.quantite_milliemes, m.prix_vente, m.prix_achat, "
        "m.description, u.name, p.nom, p.image, cat.nom, s.quantite_milliemes, s.prix_vente, "
        "s.prix_achat FROM mouvements_stock m JOIN produits p ON p.id = m.produit_id "
        "LEFT JOIN categories cat ON cat.id = p.categorie_id "
        "LEFT JOIN stocks s ON s.produit_id = m.produit_id "
        "LEFT JOIN users u ON u.id = m.user_id WHERE m.boutique_id = ?1 "
        "AND m.type IN ('ajout', 'retrait') AND m.date >= ?2 AND m.date < ?3 ORDER BY m.id");
    moves.bind(1, boutique_id).bind(2, from).bind(3, to);
    while (moves.step()) {
      const bool entry = moves.text(2) == "ajout";
      const std::int64_t quantite = moves.int64(3), cout = moves.int64(5);
      const std::int64_t valeur = value_of(quantite, cout);
      if (entry) {
        entrees = util::checked_add(entrees, quantite);
        valeur_entrante = util::checked_add(valeur_entrante, valeur);
      } else {
        sorties = util::checked_add(sorties, quantite);
      }
      items.push_back(
          Json{{"type", entry ? "ajout" : "retrait"},
               {"id", moves.int64(0)},
               {"created_at", moves.text(1)},
               {"produit",
                {{"image", moves.is_null(9) ? Json(nullptr) : Json(moves.text(9))},
                 {"nom", moves.text(8)},
                 {"categorie", {{"nom", moves.is_null(10) ? std::string() : moves.text(10)}}},
                 {"stock",
                  {{"quantite", units(moves.is_null(11) ? 0 : moves.int64(11))},
                   {"prix_vente", moves.is_null(12) ? 0 : moves.int64(12)},
                   {"prix_achat", moves.is_null(13) ? 0 : moves.int64(13)}}}}},
               {"description", moves.text(6)},
               {"user", user_json(moves, 7)},
               {"quantite", units(quantite)},
               {"prix_vente", moves.int64(4)},
               {"prix_achat", cout},
               {"remise", 0},
               {"surplus", 0},
               {"impactNet", entry ? valeur : -valeur}});
    }

    auto shop = c.prepare("SELECT id, nom, adresse, telephone FROM boutiques WHERE id = ?1");
    shop.bind(1, boutique_id);
    Json boutique = Json::object();
    if (shop.step()) {
      boutique = Json{{"id", shop.int64(0)},
                      {"nom", shop.text(1)},
                      {"adresse", shop.text(2)},
                      {"telephone", shop.text(3)}};
    }
    return Json{{"boutique", std::move(boutique)},
                {"stats",
                 {{"totalEntrees", units(entrees)},
                  {"totalSorties", units(sorties)},
                  {"valeurAchatEntrante", valeur_entrante},
                  {"valeurVenteSortante", valeur_sortante},
                  {"beneficeTheorique", benefice},
                  {"totalSurplus", surplus_total},
                  {"recettesCredit", recettes}}},
                {"items", std::move(items)}};
  });
}

}  // namespace tobaro::accounting
