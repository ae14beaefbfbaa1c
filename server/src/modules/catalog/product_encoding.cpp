#include "modules/catalog/product_encoding.hpp"

#include <fmt/format.h>

#include "http/body_reader.hpp"
#include "http/errors.hpp"
#include "http/multipart.hpp"
#include "util/decimal.hpp"
#include "util/time.hpp"

namespace tobaro::catalog {
namespace {

constexpr std::string_view kPictureTooLarge = "L'image ne doit pas dépasser 2 Mo.";
constexpr std::string_view kPictureType = "L'image doit être un fichier JPEG, PNG, WebP ou GIF.";
constexpr std::string_view kConfigInvalid = "Le champ config doit être un objet JSON valide.";

const http::FormRules& form_rules() {
  static const http::FormRules rules{
      .text_fields = {"nom", "reference", "description", "categorie_id", "quantite", "prix_vente",
                      "prix_achat", "prix_detail", "prix_master", "config", "unite_mesure",
                      "quantite_initiale", "date_achat", "dateAchat", "offline_id"},
      .file_fields = {"image"},
      .max_file_bytes = kMaxPictureBytes,
      .file_too_large = kPictureTooLarge};
  return rules;
}

class FieldErrors {
 public:
  void add(std::string_view field, std::string message) {
    const std::string key(field);
    if (!errors_.contains(key)) errors_[key] = http::Json::array();
    errors_[key].push_back(std::move(message));
  }
  void finish() const {
    if (!errors_.empty()) throw http::unprocessable(errors_);
  }

 private:
  http::Json errors_ = http::Json::object();
};

std::optional<std::string> read_text(const http::MultipartForm& form, std::string_view field,
                                     std::string_view label, std::size_t max_length,
                                     FieldErrors& errors) {
  const auto value = form.text(field);
  if (!value) return std::nullopt;
  if (!http::valid_utf8(*value)) {
    errors.add(field, fmt::format("{} contient des caractères illisibles (UTF-8 attendu).", label));
    return std::nullopt;
  }
  std::string text = http::trim(*value);
  if (http::utf8_length(text) > max_length) {
    errors.add(field, fmt::format("{} ne doit pas dépasser {} caractères.", label, max_length));
    return std::nullopt;
  }
  return text;
}

// A whole amount of FCFA, 0 or more. "" is absent.
std::optional<std::int64_t> read_price(const http::MultipartForm& form, std::string_view field,
                                       std::string_view label, FieldErrors& errors) {
  const auto value = form.text(field);
  if (!value || http::trim(*value).empty()) return std::nullopt;
  const auto amount = util::parse_whole(*value);
  if (!amount) {
    errors.add(field, fmt::format("{} doit être un nombre entier de FCFA.", label));
  } else if (*amount < 0) {
    errors.add(field, fmt::format("{} ne peut pas être négatif.", label));
  } else if (*amount > kMaxPrice) {
    errors.add(field, fmt::format("{} est trop élevé.", label));
  } else {
    return amount;
  }
  return std::nullopt;
}

std::optional<std::string> read_config(std::string_view text, FieldErrors& errors) {
  const std::string trimmed = http::trim(text);
  if (trimmed.empty() || trimmed == "null") return std::nullopt;
  if (http::json_nesting_depth(trimmed) > http::kMaxJsonDepth) {
    errors.add("config", std::string(kConfigInvalid));
    return std::nullopt;
  }
  const http::Json value = http::Json::parse(trimmed, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || !value.is_object()) {
    errors.add("config", std::string(kConfigInvalid));
    return std::nullopt;
  }
  return http::dump_json(value);
}

// "YYYY-MM-DD", also when a time follows it. "" clears the date.
std::optional<std::optional<std::string>> read_day(std::string_view text, FieldErrors& errors,
                                                   std::string_view field) {
  const std::string trimmed = http::trim(text);
  if (trimmed.empty() || trimmed == "null") return std::optional<std::string>{};
  const std::string day = trimmed.substr(0, 10);
  const bool followed = trimmed.size() == 10 || trimmed[10] == 'T' || trimmed[10] == ' ';
  if (!followed || !util::valid_day_year(day)) {
    errors.add(field, "La date d'achat doit être une date valide (AAAA-MM-JJ).");
    return std::nullopt;
  }
  return std::optional<std::string>(day);
}

}  // namespace

ProductInput read_product_form(const http::Request& request, bool creation) {
  const auto form =
      http::MultipartForm::parse(request.header("Content-Type"), request.body, form_rules());
  FieldErrors errors;
  ProductInput input;

  const bool nom_sent = form.text("nom").has_value();
  input.nom = read_text(form, "nom", "Le nom du produit", 255, errors);
  if ((creation && !nom_sent) || (input.nom && input.nom->empty())) {
    errors.add("nom", "Le nom du produit est obligatoire.");
    input.nom.reset();
  }
  input.reference = read_text(form, "reference", "La référence", 255, errors);
  input.description = read_text(form, "description", "La description", 5000, errors);

  if (const auto category = form.text("categorie_id"); category && !http::trim(*category).empty()) {
    input.categorie_sent = true;
    const auto id = util::parse_whole(*category);
    if (!id) {
      errors.add("categorie_id", "La catégorie choisie n'est pas valide.");
    } else if (*id > 0) {
      input.categorie_id = *id;
    }
  }

  if (const auto quantity = form.text("quantite"); quantity && !http::trim(*quantity).empty()) {
    const auto value = util::parse_thousandths(*quantity);
    if (!value) {
      errors.add("quantite", "La quantité doit être un nombre (au plus trois décimales).");
    } else if (*value < 0) {
      errors.add("quantite", "La quantité ne peut pas être négative.");
    } else if (*value > kMaxQuantityUnits * util::kThousandth) {
      errors.add("quantite", "La quantité est trop élevée.");
    } else {
      input.quantite = value;
    }
  }

  if (const auto loaded = form.text("quantite_initiale"); loaded && !http::trim(*loaded).empty()) {
    const auto value = util::parse_thousandths(*loaded);
    if (!value || *value > kMaxQuantityUnits * util::kThousandth ||
        *value < -kMaxQuantityUnits * util::kThousandth) {
      errors.add("quantite_initiale",
                 "La quantité chargée doit être un nombre (au plus trois décimales).");
    } else {
      input.quantite_initiale = value;
    }
  }

  input.prix_vente = read_price(form, "prix_vente", "Le prix de vente", errors);
  input.prix_achat = read_price(form, "prix_achat", "Le prix d'achat", errors);
  input.prix_detail_sent = form.text("prix_detail").has_value();
  input.prix_detail = read_price(form, "prix_detail", "Le prix de détail", errors);
  input.prix_master = read_price(form, "prix_master", "Le prix de gros", errors);

  if (const auto config = form.text("config")) input.config = read_config(*config, errors);
  input.unite_mesure = read_text(form, "unite_mesure", "L'unité de mesure", 50, errors);
  if (input.unite_mesure && input.unite_mesure->empty()) input.unite_mesure.reset();

  // The form names the acquisition date differently with and without a picture.
  if (const auto day = form.text("date_achat")) {
    input.date_achat = read_day(*day, errors, "date_achat");
  } else if (const auto other = form.text("dateAchat")) {
    input.date_achat = read_day(*other, errors, "dateAchat");
  }

  input.offline_id = read_text(form, "offline_id", "L'identifiant hors-ligne", 100, errors);
  if (input.offline_id && input.offline_id->empty()) input.offline_id.reset();

  if (const auto file = form.file("image")) {
    const auto type = sniff_picture(file->data);
    if (!type) {
      errors.add("image", std::string(kPictureType));
    } else {
      input.image = PictureUpload{file->data, *type};
    }
  }
  errors.finish();
  return input;
}

std::optional<std::string> merge_unite_mesure(const std::optional<std::string>& config,
                                              const std::optional<std::string>& unite_mesure) {
  if (!unite_mesure) return config;
  http::Json object = config ? http::Json::parse(*config) : http::Json::object();
  if (object.contains("unite_mesure")) return config;
  // Lengths of fabric lots are numbers; "unité" and the like stay text.
  const auto whole = util::parse_whole(*unite_mesure);
  if (whole && *whole > 0) {
    object["unite_mesure"] = *whole;
  } else {
    object["unite_mesure"] = *unite_mesure;
  }
  return http::dump_json(object);
}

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
