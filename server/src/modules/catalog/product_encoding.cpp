#include "modules/catalog/product_encoding.hpp"

#include "util/decimal.hpp"

namespace tobaro::catalog {
namespace {

using http::append_json_integer;
using http::append_json_string;

// The catalogue is answered whole (twenty thousand products and more), so a product is written
// as fixed key fragments and values appended straight to the answer, not member by member.

void append_text_or_null(std::string& b, const std::optional<std::string>& value) {
  if (value) {
    append_json_string(b, *value);
  } else {
    b += "null";
  }
}

void append_quantity(std::string& b, std::int64_t thousandths) {
  if (thousandths % util::kThousandth == 0) {
    append_json_integer(b, thousandths / util::kThousandth);
  } else {
    b += util::format_thousandths(thousandths);
  }
}

void append_product_members(std::string& b, const ProductRow& row, const ProductView& view) {
  b += "\"id\":";
  append_json_integer(b, row.id);
  b += ",\"boutique_id\":";
  append_json_integer(b, row.boutique_id);
  b += ",\"nom\":";
  append_json_string(b, row.nom);
  b += ",\"reference\":";
  append_json_string(b, row.reference);
  b += ",\"code_barre\":";
  append_text_or_null(b, row.code_barre);
  b += ",\"description\":";
  append_json_string(b, row.description);
  b += ",\"categorie_id\":";
  append_json_integer(b, row.categorie_id);
  b += ",\"categorie\":{\"id\":";
  append_json_integer(b, row.categorie_id);
  b += ",\"nom\":";
  append_json_string(b, row.categorie_nom);
  b += "},\"prix_vente\":";
  append_json_integer(b, row.prix_vente);
  if (view.show_costs) {
    b += ",\"prix_achat\":";
    append_json_integer(b, row.prix_achat);
  }
  b += ",\"prix_detail\":";
  append_json_integer(b, row.prix_detail);
  b += ",\"prix_master\":";
  append_json_integer(b, row.prix_master);
  b += ",\"quantite\":";
  append_quantity(b, row.quantite);
  b += ",\"image\":";
  if (row.image) {
    append_json_string(b, view.pictures.url(*row.image));
  } else {
    b += "null";
  }
  b += ",\"config\":";
  // Stored only after validation, as a compact JSON object.
  b += row.config ? std::string_view(*row.config) : std::string_view("null");
  b += ",\"date_achat\":";
  append_text_or_null(b, row.date_achat);
  b += ",\"created_at\":";
  append_json_string(b, row.created_at);
  b += ",\"updated_at\":";
  append_json_string(b, row.updated_at);
  if (row.deleted_at) {
    b += ",\"deleted_at\":";
    append_json_string(b, *row.deleted_at);
  }

  b += ",\"stock\":{\"id\":";
  append_json_integer(b, row.stock_id);
  b += ",\"produit_id\":";
  append_json_integer(b, row.id);
  b += ",\"boutique_id\":";
  append_json_integer(b, row.boutique_id);
  b += ",\"quantite\":";
  append_quantity(b, row.quantite);
  b += ",\"prix_vente\":";
  append_json_integer(b, row.prix_vente);
  if (view.show_costs) {
    b += ",\"prix_achat\":";
    append_json_integer(b, row.prix_achat);
  }
  b += ",\"date_reapprovisionnement\":";
  append_text_or_null(b, row.date_reapprovisionnement);
  b += ",\"description\":";
  append_json_string(b, row.stock_description);
  b += ",\"updated_at\":";
  append_json_string(b, row.stock_updated_at);
  b += '}';
}

}  // namespace

void write_product_members(http::JsonWriter& out, const ProductRow& row, const ProductView& view) {
  append_product_members(out.append_next(), row, view);
}

void write_product(http::JsonWriter& out, const ProductRow& row, const ProductView& view) {
  std::string& b = out.append_next();
  b += '{';
  append_product_members(b, row, view);
  b += '}';
}

void write_movement(http::JsonWriter& out, const MovementRow& row, bool show_costs) {
  out.begin_object();
  out.member("id", row.id);
  out.member("date", row.date);
  out.member("created_at", row.created_at);
  out.member("type", row.type);
  out.key("quantite");
  out.thousandths(row.quantite);
  out.key("user");
  if (row.user_name) {
    out.begin_object();
    out.member("name", *row.user_name);
    out.end_object();
  } else {
    out.null();
  }
  out.member("description", row.description);
  out.member("prix_vente", row.prix_vente);
  if (show_costs) out.member("prix_achat", row.prix_achat);
  out.end_object();
}

}  // namespace tobaro::catalog
