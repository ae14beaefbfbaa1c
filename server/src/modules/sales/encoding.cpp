/*
 * Decodes the JSON body of a sale or proforma into a SaleRecord through http::BodyReader, which
 * collects the error of each bad field instead of throwing at once. Each cart line gets a child
 * reader that shares the parent's error list under the prefix "produits.<i>.", and reader.finish()
 * at the end raises every collected error together. Bounds cap the number of lines, the amounts
 * and the quantities. offline_id_of is also used by the offline queue route, which needs an
 * entry's id before the record is decoded.
 */
#include "modules/sales/encoding.hpp"

#include <fmt/format.h>

#include "http/body_reader.hpp"
#include "http/errors.hpp"
#include "util/decimal.hpp"

namespace tobaro::sales {
namespace {

using http::Json;

// A cart with more lines is refused as a whole before any line is read.
constexpr std::size_t kMaxLines = 1000;
// Far above any till, low enough that no product of amount and quantity can overflow.
constexpr std::int64_t kMaxAmount = 1'000'000'000'000;
// Quantities are in thousandths, so this cap is one million units.
constexpr std::int64_t kMaxQuantity = 1'000'000 * util::kThousandth;

// The till's own words, shown as they are on the sale screens.
constexpr http::TextRule kText{.label = "Ce champ",
                               .accept_number = true,
                               .too_long = "Ce champ ne peut pas dépasser {} caractères."};
constexpr http::BooleanRule kFlag{.accept_number = true,
                                  .message = "Ce champ doit valoir vrai ou faux."};

// Absent text is empty.
std::string text(http::BodyReader& reader, std::string_view field, std::size_t max_length = 255) {
  // The shared rule is copied so that each field can set its own maximum length; fields default to
  // 255 characters.
  http::TextRule rule = kText;
  rule.max_length = max_length;
  // A refused value also gives "" here, but its error stays in the reader, so finish() still
  // refuses the record.
  return reader.text(field, rule).value_or("");
}

bool flag(http::BodyReader& reader, std::string_view field) {
  return reader.boolean(field, kFlag).value_or(false);
}

// A whole, non-negative FCFA amount; absent or refused gives 0.
std::int64_t money(http::BodyReader& reader, std::string_view field, std::string_view label) {
  const std::string message = fmt::format("{} doit être un montant entier positif en FCFA.", label);
  // As with text, value_or(0) only fills the record; a refused amount leaves an error behind, and
  // finish() throws before the 0 is ever used. The message embeds the label, for example "Le prix
  // doit être un montant entier positif en FCFA.".
  return reader.money(field, {.label = label, .max = kMaxAmount, .message = message}).value_or(0);
}

// The embedded product's id wins over the line's own id. Each is read as an integer or as a string
// of whole digits, so {"produits":{"id":"12"},"id":7} gives 12. An unreadable embedded id falls
// back to the line id, and 0 means neither could be read.
std::int64_t product_id_of(const Json& line) {
  const auto read = [](const Json& value) -> std::optional<std::int64_t> {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_string()) {
      const auto whole = util::parse_whole(value.get<std::string>());
      if (whole) return *whole;
    }
    return std::nullopt;
  };
  const auto product = line.find("produits");
  if (product != line.end() && product->is_object()) {
    const auto id = product->find("id");
    if (id != product->end()) {
      if (const auto value = read(*id)) return *value;
    }
  }
  const auto id = line.find("id");
  if (id != line.end()) {
    if (const auto value = read(*id)) return *value;
  }
  return 0;
}

// The name is used only for messages. Without an embedded name the id stands in, so a line with no
// readable id is named "#0".
std::string product_name_of(const Json& line, std::int64_t id) {
  const auto product = line.find("produits");
  if (product != line.end() && product->is_object()) {
    const auto nom = product->find("nom");
    if (nom != product->end() && nom->is_string()) return nom->get<std::string>();
  }
  return fmt::format("#{}", id);
}

}  // namespace

// Only a string of 1 to 100 characters after trimming is an id; a non-object entry, a non-string,
// a blank or a longer value gives none.
std::optional<std::string> offline_id_of(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto it = entry.find("offline_id");
  if (it == entry.end() || !it->is_string()) return std::nullopt;
  std::string id = http::trim(it->get<std::string>());
  if (id.empty() || id.size() > 100) return std::nullopt;
  return id;
}

SaleRecord read_sale_record(const Json& body) {
  // A body that is not an object cannot hold any field, so it fails at once instead of collecting
  // field errors.
  if (!body.is_object()) throw http::bad_request();
  http::BodyReader reader(body);
  SaleRecord record;
  // This flag is read first because it decides below whether the payment fields are read at all.
  record.is_proforma = flag(reader, "is_proforma");
  // The clothing and fuel sessions follow rules of their own (metres, pump meters), which
  // this service does not apply yet: refused rather than recorded under the wrong rules.
  if (flag(reader, "is_vetement_sale") || flag(reader, "is_carburant_session")) {
    throw http::ApiError(422, "Ce type de vente n'est pas encore pris en charge par le serveur.");
  }

  const Json* lines = reader.value("produits");
  if (!lines || !lines->is_array() || lines->empty()) {
    throw http::ApiError(422, "Le panier est vide");
  }
  if (lines->size() > kMaxLines) {
    throw http::ApiError(422, fmt::format("Au plus {} lignes par vente.", kMaxLines));
  }
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const Json& item = (*lines)[i];
    const std::string prefix = fmt::format("produits.{}.", i);
    // A line that is not an object is reported and skipped, so the lines after it are still
    // checked and all their errors are listed together.
    if (!item.is_object()) {
      reader.add_error(prefix + "produits", fmt::format("Ligne {} : ligne invalide.", i + 1));
      continue;
    }
    // Errors of this line are filed under "produits.<i>.<field>", so the till can point at the
    // line.
    http::BodyReader line(item, reader, prefix);
    SaleLine sale_line;
    sale_line.produit_id = product_id_of(item);
    sale_line.nom = product_name_of(item, sale_line.produit_id);
    sale_line.prix = money(line, "prix", "Le prix");
    sale_line.surplus_unitaire = money(line, "surplus_unitaire", "Le supplément");
    sale_line.remise_unitaire = money(line, "remise_unitaire", "La remise");
    const std::string quantity_message =
        fmt::format("Ligne {} : la quantité doit être un nombre entier supérieur à 0.", i + 1);
    sale_line.quantite = line.quantity("quantite", {.required = true,
                                                    .min = 1,
                                                    .max = kMaxQuantity,
                                                    .whole = true,
                                                    .message = quantity_message})
                             .value_or(0);
    record.lignes.push_back(std::move(sale_line));
  }

  // The client's own total is read as a quantity, in thousandths, and is required on every record.
  record.montant_total_milliemes =
      reader
          .quantity("montant_total",
                    {.required = true, .message = "Le montant total est obligatoire."})
          .value_or(0);
  record.remise = money(reader, "remise", "La remise");
  record.date = text(reader, "date", 40);
  record.client_nom = text(reader, "client_nom");
  record.client_numero = text(reader, "client_numero", 40);
  record.adresse = text(reader, "adresse");
  // A proforma takes no payment, so its payment type, method and amounts stay empty and zero even
  // when the body sends them.
  if (!record.is_proforma) {
    record.type_paiement = text(reader, "type_paiement", 20);
    if (record.type_paiement.empty()) record.type_paiement = "contant";
    record.moyen_paiement = text(reader, "moyen_paiement", 20);
    // "om" is rewritten here, so the record only ever carries "orange_money"; an empty method is
    // left empty.
    if (record.moyen_paiement == "om") record.moyen_paiement = "orange_money";
    record.montant_recu = money(reader, "montant_recu", "Le montant reçu");
    record.montant_avance = money(reader, "montant_avance", "L'avance");
  }
  if (const auto id = offline_id_of(body)) {
    record.offline_id = *id;
  } else if (reader.has("offline_id")) {
    // Taken as absent, it would let a repeat of this record be recorded twice.
    reader.add_error("offline_id", "L'identifiant hors ligne n'est pas valide.");
  }
  const std::string queued = text(reader, "created_offline_at", 40);
  if (!queued.empty()) record.created_offline_at = queued;
  // A shop id that is not an integer is ignored, not reported.
  if (const Json* shop = reader.value("boutique_id"); shop && shop->is_number_integer()) {
    record.boutique_id = shop->get<std::int64_t>();
  }
  // Every error gathered above, from the lines as well, is raised here, so a record is returned
  // only when no field was refused.
  reader.finish();
  return record;
}

}  // namespace tobaro::sales
