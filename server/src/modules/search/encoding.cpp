/*
 * Turns search results into the JSON the global search answers: products with their branch stock,
 * customers with their open debts, and invoices with a paid or credit status. Quantities held in
 * thousandths become integers when whole and decimals otherwise, and each product's stock also
 * gets a label chosen from its quantity. The three arrays are built first so that total_count can
 * be their combined size.
 */
#include "modules/search/encoding.hpp"

#include "util/decimal.hpp"

namespace tobaro::search {
namespace {

using http::Json;

// Quantities are thousandths: whole ones as integers, the others as decimals.
Json quantity(std::int64_t thousandths) {
  // A whole count stays an integer in the JSON, and any other count is divided as doubles so the
  // fraction is kept: 3000 thousandths gives 3, and 2500 gives 2.5.
  if (thousandths % util::kThousandth == 0) return thousandths / util::kThousandth;
  return static_cast<double>(thousandths) / static_cast<double>(util::kThousandth);
}

std::string_view kind_name(Kind k) {
  switch (k) {
    case Kind::produits:
      return "produits";
    case Kind::clients:
      return "clients";
    case Kind::factures:
      return "factures";
    case Kind::all:
      // Kind::all breaks out to the "all" after the switch, which also covers any value that is
      // not one of the enumerators.
      break;
  }
  return "all";
}

std::string_view stock_status(std::int64_t thousandths) {
  // Zero or negative stock counts as out of stock, and up to five whole units (5 * kThousandth)
  // counts as low. Only a quantity above that is reported as available.
  if (thousandths <= 0) return "rupture";
  if (thousandths <= 5 * util::kThousandth) return "faible";
  return "disponible";
}

}  // namespace

Json results_to_json(const Results& r) {
  Json produits = Json::array();
  for (const ProductResult& p : r.produits) {
    Json filiales = Json::array();
    for (const Branch& b : p.filiales) {
      filiales.push_back(Json{{"boutique_id", b.boutique_id},
                              {"nom", b.nom},
                              {"adresse", b.adresse},
                              {"telephone", b.telephone},
                              {"quantite", quantity(b.quantite)},
                              {"prix_vente", b.prix_vente}});
    }
    const ProductHit& h = p.hit;
    // The retail price is shown when it is positive; otherwise the stock's selling price is used.
    produits.push_back(Json{{"id", h.id},
                            {"nom", h.nom},
                            {"reference", h.reference},
                            {"categorie_nom", h.categorie_nom},
                            {"prix_detail", h.prix_detail > 0 ? h.prix_detail : h.prix_vente},
                            {"stock_status", stock_status(h.quantite)},
                            {"stock_restant", quantity(h.quantite)},
                            {"filiales_disponibles", std::move(filiales)},
                            {"total_stock_filiales", quantity(p.total_filiales)}});
  }
  Json clients = Json::array();
  for (const CustomerHit& c : r.clients) {
    clients.push_back(Json{{"id", c.id},
                           {"nom", c.nom},
                           {"telephone", c.telephone},
                           {"adresse", c.adresse},
                           {"has_credit", c.total_dette > 0},
                           {"total_dette", c.total_dette},
                           {"count_credits", c.count_credits}});
  }
  Json factures = Json::array();
  for (const InvoiceResult& f : r.factures) {
    const InvoiceHit& h = f.hit;
    // An invoice that still has money owed is reported as credit, and any other invoice as paid.
    factures.push_back(Json{{"id", h.id},
                            {"numero", h.numero},
                            {"client_nom", h.client_nom},
                            {"date", f.date},
                            {"montant_total", h.montant_total},
                            {"statut", h.montant_restant > 0 ? "credit" : "paye"},
                            {"montant_restant", h.montant_restant}});
  }
  // The total counts the entries returned in the three arrays, after the service's caps, not every
  // record that matched.
  const auto total = static_cast<std::int64_t>(produits.size() + clients.size() + factures.size());
  return Json{{"mode", kind_name(r.query.kind)}, {"query", r.query.text},
              {"produits", std::move(produits)}, {"clients", std::move(clients)},
              {"factures", std::move(factures)}, {"total_count", total}};
}

}  // namespace tobaro::search
