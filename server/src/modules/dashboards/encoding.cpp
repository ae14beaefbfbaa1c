/*
 * Turns dashboard results into the JSON the screens read. Summary fields pass through unchanged. A
 * period becomes an empty array or a single element. Recent lines gain picture URLs, a parsed
 * product config and decimal quantities.
 */
#include "modules/dashboards/encoding.hpp"

#include "util/decimal.hpp"

namespace tobaro::dashboards {

using http::Json;

Json summary_to_json(const Summary& s) {
  return Json{{"produit_count", s.produit_count},
              {"categorie_count", s.categorie_count},
              {"total_stock", s.total_stock},
              {"ventes_jour", s.ventes_jour},
              {"annee_active", s.annee_active}};
}

Json period_to_json(const PeriodFigures& f) {
  // A period with no sale gives `[]` rather than an element full of zeros.
  if (f.nombre == 0) return Json::array();
  return Json::array({Json{{"nombre", f.nombre},
                           {"total", f.total},
                           {"chart_labels", f.labels},
                           {"chart_montant", f.montants},
                           {"chart_nombre", f.nombres}}});
}

Json recent_to_json(const std::vector<RecentLine>& lines, const catalog::PictureStore& pictures) {
  Json out = Json::array();
  for (const RecentLine& l : lines) {
    Json config = nullptr;
    if (l.config) {
      // The config is parsed without exceptions. Text that is invalid, or not a JSON object,
      // becomes null.
      config = Json::parse(*l.config, nullptr, false);
      if (config.is_discarded() || !config.is_object()) config = nullptr;
    }
    Json produit{{"nom", l.nom},
                 {"image", l.image ? Json(pictures.url(*l.image)) : Json(nullptr)},
                 {"categorie", Json{{"nom", l.categorie}}},
                 {"config", std::move(config)}};
    // Quantities are stored in thousandths. Whole quantities are sent as integers and others as
    // decimals: with 1000 per unit, 3000 gives 3 and 2500 gives 2.5.
    Json quantite = l.quantite % util::kThousandth == 0
                        ? Json(l.quantite / util::kThousandth)
                        : Json(static_cast<double>(l.quantite) / util::kThousandth);
    out.push_back(Json{{"id", l.id},
                       {"produit", std::move(produit)},
                       {"quantite", std::move(quantite)},
                       {"prix_unitaire", l.prix_unitaire}});
  }
  return out;
}

}  // namespace tobaro::dashboards
