/*
 * Turns shops to and from JSON. to_json writes every stored field of a shop with its nature
 * embedded, or null. read_shop_input reads the shop form's fields from a BodyReader, checking only
 * types and lengths, and is shared by decode_shop and the shop-with-manager form. decode_shop
 * reads a whole body as a shop and then calls finish(). stats_to_json and report_row_to_json shape
 * the per-shop figures for the report answers.
 */
#include "modules/shops/encoding.hpp"

#include "modules/catalog/stock_encoding.hpp"
#include "modules/natures/encoding.hpp"

namespace tobaro::shops {
namespace {

// The printed texts of a shop's documents.
constexpr std::size_t kMaxPrintedText = 500;
// A data address of a 2 Mo picture is about 2.8 million characters; what is too large once
// decoded is the service's to say, in its own words.
constexpr std::size_t kMaxLogoText = 4 * 1024 * 1024;

}  // namespace

http::Json to_json(const Shop& s, const std::optional<natures::Nature>& nature) {
  http::Json json = http::Json::object();
  json["id"] = s.id;
  json["nom"] = s.nom;
  json["adresse"] = s.adresse;
  json["telephone"] = s.telephone;
  json["email"] = s.email;
  json["logo"] = s.logo;
  json["nature_id"] = s.nature_id;
  // nature is null when none is given, but the key is always written.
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
  // nif and rccm become JSON null when absent rather than being left out, so every key is present
  // in each answer.
  json["nif"] = s.nif ? http::Json(*s.nif) : http::Json(nullptr);
  json["rccm"] = s.rccm ? http::Json(*s.rccm) : http::Json(nullptr);
  json["is_active"] = s.is_active;
  json["is_parent"] = s.is_parent;
  json["created_at"] = s.created_at;
  json["updated_at"] = s.updated_at;
  return json;
}

// No field is marked required, so a partial form reads without error and the service decides which
// values are needed.
ShopInput read_shop_input(http::BodyReader& r) {
  ShopInput in;
  in.nom = r.text("nom", {.label = "Le nom de la boutique"});
  // min = 1 refuses zero and negative ids at reading time.
  in.nature_id = r.integer("nature_id", {.label = "La nature", .min = 1, .accept_text = true});
  in.adresse = r.text("adresse", {.label = "L'adresse", .max_length = 255});
  in.telephone = r.text("telephone", {.label = "Le téléphone", .max_length = 50});
  in.email = r.text("email", {.label = "L'adresse email", .max_length = 254});
  // Limited as text to kMaxLogoText (4 Mo of characters); the decoded picture's size is checked
  // against its own limit by check_logo.
  in.logo = r.text("logo", {.label = "Le logo", .max_length = kMaxLogoText});
  in.format_facture = r.text("format_facture", {.label = "Le format d'impression"});
  in.devise = r.text("devise", {.label = "La devise", .max_length = 30});
  in.couleur_principale = r.text("couleur_principale", {.label = "La couleur principale"});
  in.couleur_secondaire = r.text("couleur_secondaire", {.label = "La couleur secondaire"});
  // The six printed texts share the 500-character limit and differ only in key and label.
  const auto printed = [&](std::string_view field, std::string_view label) {
    return r.text(field, {.label = label, .max_length = kMaxPrintedText});
  };
  in.description_facture = printed("description_facture", "Le slogan de l'en-tête");
  in.description_bordereau = printed("description_bordereau", "Le titre des bordereaux");
  in.description_recu = printed("description_recu", "Le titre des reçus");
  in.footer_facture = printed("footer_facture", "La mention de bas de page");
  in.footer_bordereau = printed("footer_bordereau", "Le pied des bordereaux");
  in.footer_recu = printed("footer_recu", "Le pied des reçus");
  return in;
}

// For a body that is the shop itself; finish() closes the reading as it does for each nested
// object of the initialisation form.
ShopInput decode_shop(const http::Json& body) {
  http::BodyReader reader(body);
  ShopInput input = read_shop_input(reader);
  reader.finish();
  return input;
}

// Each top product is shown as produit.nom with its quantity and amount.
http::Json stats_to_json(const ShopStats& s) {
  http::Json top = http::Json::array();
  for (const ProductFigures& p : s.top_products) {
    // The quantity is stored in thousandths and is converted by thousandths_to_json.
    top.push_back(http::Json{{"produit", http::Json{{"nom", p.nom}}},
                             {"total_qty", catalog::thousandths_to_json(p.quantity_thousandths)},
                             {"total_amount", p.amount}});
  }
  // Only id, nom and adresse of the shop are included, not the full to_json form.
  return http::Json{
      {"boutique", http::Json{{"id", s.shop.id}, {"nom", s.shop.nom}, {"adresse", s.shop.adresse}}},
      {"stats", http::Json{{"sales_count", s.sales.sales_count},
                           {"total_revenue", s.sales.revenue},
                           {"users_count", s.users_count},
                           {"top_products", top}}}};
}

// One shop's line of the network report, with its nature or null.
http::Json report_row_to_json(const NetworkRow& row) {
  return http::Json{{"id", row.shop.id},
                    {"nom", row.shop.nom},
                    {"nature", row.nature ? natures::to_json(*row.nature) : http::Json(nullptr)},
                    {"is_active", row.shop.is_active},
                    {"sales_count", row.sales.sales_count},
                    {"revenue", row.sales.revenue},
                    {"users_count", row.users_count}};
}

}  // namespace tobaro::shops
