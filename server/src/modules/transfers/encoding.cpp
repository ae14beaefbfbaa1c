/*
 * Turns transfer rows into JSON as seen from one shop. The viewer's shop id sets the direction and
 * which side's product id each line shows, and the `costs` flag decides whether purchase prices
 * and total value are included. Quantities stored in thousandths go through the catalog's
 * converter.
 */
#include "modules/transfers/encoding.hpp"

#include "modules/catalog/stock_encoding.hpp"
#include "modules/transfers/service.hpp"

namespace tobaro::transfers {

using http::Json;

Json shop_json(const ShopCard& shop) {
  return Json{
      {"id", shop.id}, {"nom", shop.nom}, {"adresse", shop.adresse}, {"telephone", shop.telephone}};
}

Json transfer_json(const TransferRow& t, std::int64_t boutique_id, bool costs) {
  Json body{{"id", t.id},
            {"numero_transfert", transfer_number(t)},
            {"date_transfert", t.date_transfert},
            {"direction", t.boutique_source_id == boutique_id ? "sortant" : "entrant"},
            {"boutique_source_id", t.boutique_source_id},
            {"boutique_dest_id", t.boutique_dest_id},
            {"boutique_source", shop_json(t.source)},
            {"boutique_dest", shop_json(t.dest)},
            {"auteur", t.auteur ? Json{{"name", *t.auteur}} : Json(nullptr)},
            {"note", t.note},
            {"statut", "Validé & Exécuté"},
            {"total_articles", t.total_articles},
            {"total_quantite", catalog::thousandths_to_json(t.total_quantite)}};
  // Without `costs` the key is absent rather than null.
  if (costs) body["valeur_totale"] = t.valeur_totale;
  // Rows from a list carry no lines, so `details` is left out instead of written as an empty
  // array.
  if (!t.details.empty()) {
    Json details = Json::array();
    for (const TransferLine& line : t.details) {
      // Each side sees its own product under the line.
      const std::int64_t id =
          t.boutique_source_id == boutique_id ? line.produit_id : line.produit_dest_id;
      Json item{{"produit_id", id},
                {"produit", {{"id", id}, {"nom", line.nom}, {"reference", line.reference}}},
                {"quantite", catalog::thousandths_to_json(line.quantite)},
                {"prix_vente", line.prix_vente}};
      if (costs) item["prix_achat"] = line.prix_achat;
      details.push_back(std::move(item));
    }
    body["details"] = std::move(details);
  }
  return body;
}

}  // namespace tobaro::transfers
