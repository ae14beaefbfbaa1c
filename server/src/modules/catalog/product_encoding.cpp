/*
 * Turns a product's multipart form into a checked ProductInput and writes product and
 * stock-movement records as JSON. read_product_form parses the body against form_rules and reads
 * every field through one BodyReader that collects errors, ending with finish. The helpers
 * read_config and read_day handle the config and date fields. Product records are built by
 * append_product_members, which appends fixed key fragments and values straight to the writer's
 * buffer; write_product wraps it in braces and write_product_members leaves the object open to the
 * caller. merge_unite_mesure folds the clothing form's unit into the config JSON.
 */
#include "modules/catalog/product_encoding.hpp"

#include <fmt/format.h>

#include "http/body_reader.hpp"
#include "http/errors.hpp"
#include "http/multipart.hpp"
#include "util/decimal.hpp"
#include "util/time.hpp"

namespace tobaro::catalog {
namespace {

// kPictureTooLarge is handed to the form rules for an oversized file, kPictureType is used when
// the bytes match no known picture type, and kConfigInvalid covers both a too-deep and an
// unparsable config.
constexpr std::string_view kPictureTooLarge = "L'image ne doit pas dépasser 2 Mo.";
constexpr std::string_view kPictureType = "L'image doit être un fichier JPEG, PNG, WebP ou GIF.";
constexpr std::string_view kConfigInvalid = "Le champ config doit être un objet JSON valide.";

// Built once on first use; a function-local static is initialised safely even when requests run
// concurrently. Only the listed names are read as text and only `image` as a file. Both spellings
// of the purchase date are listed because read_product_form accepts either.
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

// A blank or "null" text returns no object, which the caller stores as "clear the config". An
// error also returns no object, after recording the message on the reader.
std::optional<std::string> read_config(std::string_view text, http::BodyReader& reader) {
  const std::string trimmed = http::trim(text);
  if (trimmed.empty() || trimmed == "null") return std::nullopt;
  // The nesting depth is checked on the raw text before parsing, so deeply nested input never
  // reaches the parser.
  if (http::json_nesting_depth(trimmed) > http::kMaxJsonDepth) {
    reader.add_error("config", std::string(kConfigInvalid));
    return std::nullopt;
  }
  // With exceptions off, malformed text yields a discarded value instead of throwing.
  const http::Json value = http::Json::parse(trimmed, nullptr, /*allow_exceptions=*/false);
  // Valid JSON that is not an object, such as an array or a number, is rejected the same way as
  // malformed text.
  if (value.is_discarded() || !value.is_object()) {
    reader.add_error("config", std::string(kConfigInvalid));
    return std::nullopt;
  }
  // The object is re-serialised, so the stored text is the compact dump rather than whatever
  // spacing the client sent.
  return http::dump_json(value);
}

// "YYYY-MM-DD", also when a time follows it. "" clears the date.
std::optional<std::optional<std::string>> read_day(std::string_view text, http::BodyReader& reader,
                                                   std::string_view field) {
  // Three outcomes: an engaged outer optional with an empty inner one clears the date, an engaged
  // inner one carries the day, and a bare nullopt means an error was recorded.
  const std::string trimmed = http::trim(text);
  if (trimmed.empty() || trimmed == "null") return std::optional<std::string>{};
  const std::string day = trimmed.substr(0, 10);
  // Text of the form "YYYY-MM-DDThh:mm" or "YYYY-MM-DD hh:mm" keeps only its first ten characters.
  // Any other character after the day is rejected.
  const bool followed = trimmed.size() == 10 || trimmed[10] == 'T' || trimmed[10] == ' ';
  if (!followed || !util::valid_day_year(day)) {
    reader.add_error(field, "La date d'achat doit être une date valide (AAAA-MM-JJ).");
    return std::nullopt;
  }
  return std::optional<std::string>(day);
}

}  // namespace

// Each field goes through the shared reader, which accumulates errors instead of stopping at the
// first one. The two lambdas only fix the label and the bound for text and money fields.
ProductInput read_product_form(const http::Request& request, bool creation) {
  const auto form =
      http::MultipartForm::parse(request.header("Content-Type"), request.body, form_rules());
  http::BodyReader reader(form);
  ProductInput input;
  const auto text = [&](std::string_view field, std::string_view label, std::size_t max_length) {
    return reader.text(field, {.label = label, .max_length = max_length});
  };
  const auto price = [&](std::string_view field, std::string_view label) {
    return reader.money(field, {.label = label, .max = kMaxPrice});
  };

  // Presence is taken before reading, because a missing field and an empty one are treated
  // differently: on creation a missing name is an error, and on any request an empty name is.
  const bool nom_sent = reader.has("nom");
  input.nom = text("nom", "Le nom du produit", 255);
  if ((creation && !nom_sent) || (input.nom && input.nom->empty())) {
    reader.add_error("nom", "Le nom du produit est obligatoire.");
    // Reset so that no invalid name survives into the input even if the caller ignored the error.
    input.nom.reset();
  }
  input.reference = text("reference", "La référence", 255);
  input.description = text("description", "La description", 5000);

  // A blank category text counts as not sent. A non-numeric one is an error. An id of 0 or below
  // leaves categorie_id empty while categorie_sent is still true.
  if (const http::Json* category = reader.value("categorie_id");
      category && !http::trim(category->get_ref<const std::string&>()).empty()) {
    input.categorie_sent = true;
    const auto id = util::parse_whole(category->get_ref<const std::string&>());
    if (!id) {
      reader.add_error("categorie_id", "La catégorie choisie n'est pas valide.");
    } else if (*id > 0) {
      input.categorie_id = *id;
    }
  }

  // Quantities are carried in thousandths, so the whole-unit bound from the header is scaled by
  // kThousandth.
  constexpr std::int64_t kMaxQuantity = kMaxQuantityUnits * util::kThousandth;
  input.quantite = reader.quantity("quantite", {.label = "La quantité", .max = kMaxQuantity});
  // Unlike quantite, the loaded quantity may be negative down to the same magnitude, since offline
  // sales can push the shown stock below zero.
  input.quantite_initiale = reader.quantity(
      "quantite_initiale",
      {.label = "La quantité chargée",
       .min = -kMaxQuantity,
       .max = kMaxQuantity,
       .message = "La quantité chargée doit être un nombre (au plus trois décimales)."});

  input.prix_vente = price("prix_vente", "Le prix de vente");
  input.prix_achat = price("prix_achat", "Le prix d'achat");
  // Recorded before reading, because has() sees an empty value as sent while the money reader
  // treats it as absent.
  input.prix_detail_sent = reader.has("prix_detail");
  input.prix_detail = price("prix_detail", "Le prix de détail");
  input.prix_master = price("prix_master", "Le prix de gros");

  // config is assigned only when the field was sent, so the outer optional stays empty otherwise.
  // The inner value comes from read_config.
  if (const http::Json* config = reader.value("config")) {
    input.config = read_config(config->get_ref<const std::string&>(), reader);
  }
  input.unite_mesure = text("unite_mesure", "L'unité de mesure", 50);
  // An empty unit is treated as if it had not been sent.
  if (input.unite_mesure && input.unite_mesure->empty()) input.unite_mesure.reset();

  // The form names the acquisition date differently with and without a picture.
  if (const http::Json* day = reader.value("date_achat")) {
    // When both spellings are present, date_achat wins. Any error is reported under the spelling
    // actually read.
    input.date_achat = read_day(day->get_ref<const std::string&>(), reader, "date_achat");
  } else if (const http::Json* other = reader.value("dateAchat")) {
    input.date_achat = read_day(other->get_ref<const std::string&>(), reader, "dateAchat");
  }

  input.offline_id = text("offline_id", "L'identifiant hors-ligne", 100);
  // An empty offline id is dropped, so it is never stored or looked up.
  if (input.offline_id && input.offline_id->empty()) input.offline_id.reset();

  // The type is sniffed from the file's bytes, not from any declared content type. PictureUpload
  // keeps a view into the request body, so the input must not outlive the request.
  if (const auto file = form.file("image")) {
    const auto type = sniff_picture(file->data);
    if (!type) {
      reader.add_error("image", std::string(kPictureType));
    } else {
      input.image = PictureUpload{file->data, *type};
    }
  }
  // Called last so that every field's error is reported at once.
  reader.finish();
  return input;
}

// With no unit, config is returned as is. A config that already has a top-level unite_mesure also
// wins over the form's unit. Otherwise the unit is added to the existing object, or to a new empty
// one when config is absent.
std::optional<std::string> merge_unite_mesure(const std::optional<std::string>& config,
                                              const std::optional<std::string>& unite_mesure) {
  if (!unite_mesure) return config;
  http::Json object = config ? http::Json::parse(*config) : http::Json::object();
  if (object.contains("unite_mesure")) return config;
  // Lengths of fabric lots are numbers; "unité" and the like stay text.
  const auto whole = util::parse_whole(*unite_mesure);
  // A whole positive number is stored as a JSON number ("12" becomes 12). Anything else, including
  // "0" or "unité", is stored as the string sent.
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

// A whole number of units is written as a JSON integer (a multiple of kThousandth divided down).
// Any fractional amount is written through format_thousandths.
void append_quantity(std::string& b, std::int64_t thousandths) {
  if (thousandths % util::kThousandth == 0) {
    append_json_integer(b, thousandths / util::kThousandth);
  } else {
    b += util::format_thousandths(thousandths);
  }
}

// Writes the members in a fixed order with no leading separator and ends after the stock's closing
// brace. categorie_id appears both at the top and inside categorie, and id, boutique_id, quantite
// and prix_vente are repeated inside stock. prix_achat appears in both places only when
// view.show_costs is set.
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
  // The stored path is turned into a public URL by the picture store.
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
  // deleted_at is left out entirely for a live product rather than written as null.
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

// Appends the members into the buffer the writer hands back, for an object the caller has already
// opened and may extend with more keys.
void write_product_members(http::JsonWriter& out, const ProductRow& row, const ProductView& view) {
  append_product_members(out.append_next(), row, view);
}

// Adds its own braces so the record stands as one complete value, such as an array element or the
// value of a key.
void write_product(http::JsonWriter& out, const ProductRow& row, const ProductView& view) {
  std::string& b = out.append_next();
  b += '{';
  append_product_members(b, row, view);
  b += '}';
}

// Unlike product records, movements go through the writer's member calls. quantite is written from
// thousandths, user is null when the movement has no user name, and prix_achat appears only when
// show_costs is set.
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
