#include "modules/shops/encoding.hpp"

#include "modules/natures/encoding.hpp"

namespace tobaro::shops {

http::Json to_json(const Shop& s, const std::optional<natures::Nature>& nature) {
  http::Json json = http::Json::object();
  json["id"] = s.id;
  json["nom"] = s.nom;
  json["adresse"] = s.adresse;
  json["telephone"] = s.telephone;
  json["email"] = s.email;
  json["logo"] = s.logo;
  json["nature_id"] = s.nature_id;
  json["nature"] = nature ? natures::to_json(*nature) : http::Json(nullptr);
  json["format_facture"] = s.format_facture;
  json["devise"] = s.devise;
  json["couleur_principale"] = s.couleur_principale;
  json["couleur_secondaire"] = s.couleur_secondaire;
  json["description_facture"] = s.description_facture;
  json["description_bordereau"] = s.description_bordereau;
  json["description_recu"] = s.description_recu;
  json["footer_facture"] = s.footer_facture;
  json["footer_bordereau"] = s.footer_bordereau;
  json["footer_recu"] = s.footer_recu;
  json["description"] = s.description;
  json["nif"] = s.nif ? http::Json(*s.nif) : http::Json(nullptr);
  json["rccm"] = s.rccm ? http::Json(*s.rccm) : http::Json(nullptr);
  json["is_active"] = s.is_active;
  json["is_parent"] = s.is_parent;
  json["created_at"] = s.created_at;
  json["updated_at"] = s.updated_at;
  return json;
}

}  // namespace tobaro::shops
