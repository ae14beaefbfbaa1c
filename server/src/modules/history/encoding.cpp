/*
 * Reads a sale correction from a JSON body into a ReturnInput, and writes history sales as JSON
 * text into one growing string. Every field is read before `finish`, so one refusal lists all
 * malformed fields at once. Each line of `produits` is read through a BodyReader built on the
 * parent reader with a `produits.N.` prefix, so its field names carry the line's index. The
 * product of a line may come as a nested `produit.id` or a flat `produit_id`, as a number or as
 * text.
 */
#include "modules/history/encoding.hpp"

#include <fmt/format.h>

#include "http/body_reader.hpp"
#include "http/errors.hpp"
#include "http/json_writer.hpp"
#include "util/decimal.hpp"

namespace tobaro::history {
namespace {

using http::Json;

// More lines than this are refused as a whole, and none of them is read.
constexpr std::size_t kMaxLines = 1000;
// Cap on any amount in whole units; the total below reuses it scaled to thousandths.
constexpr std::int64_t kMaxAmount = 1'000'000'000'000;
// One million units, expressed in thousandths like every quantity.
constexpr std::int64_t kMaxQuantity = 1'000'000 * util::kThousandth;

// The nested `produit.id` wins over `produit_id`: {"produit":{"id":"12"}} gives 12 through
// parse_whole, and {"produit":{},"produit_id":5} gives 5. A nested id that is present but null or
// boolean still wins and gives 0.
std::int64_t product_id_of(const Json& item) {
  const auto product = item.find("produit");
  const Json* id = nullptr;
  if (product != item.end() && product->is_object()) {
    const auto it = product->find("id");
    if (it != product->end()) id = &*it;
  }
  if (!id) {
    const auto it = item.find("produit_id");
    if (it != item.end()) id = &*it;
  }
  // 0 stands for "no product" and is turned into an error by the caller rather than thrown here,
  // so it joins the other field errors.
  if (!id) return 0;
  if (id->is_number_integer()) return id->get<std::int64_t>();
  if (id->is_string()) return util::parse_whole(id->get<std::string>()).value_or(0);
  return 0;
}

// The key is always written; an absent value becomes JSON null, so the client sees the field on
// every row.
void write_optional(http::JsonWriter& w, std::string_view name,
                    const std::optional<std::string>& value) {
  w.key(name);
  if (value) {
    w.string(*value);
  } else {
    w.null();
  }
}

}  // namespace

// A body that is not an object is refused at once with a bad request, without a per-field list.
ReturnInput read_return_record(const Json& body) {
  if (!body.is_object()) throw http::bad_request();
  http::BodyReader reader(body);
  ReturnInput input;
  // accept_text lets the id also arrive as text; min 1 refuses 0 and negatives, and a refused
  // value leaves 0 behind.
  input.vente_id = reader
                       .integer("vente_id", {.label = "La vente",
                                             .required = true,
                                             .min = 1,
                                             .accept_text = true,
                                             .message = "La vente à corriger est obligatoire."})
                       .value_or(0);
  const Json* lines = reader.value("produits");
  if (!lines || !lines->is_array()) {
    reader.add_error("produits", "Les lignes de la vente sont obligatoires.");
  } else if (lines->size() > kMaxLines) {
    reader.add_error("produits", fmt::format("Au plus {} lignes par vente.", kMaxLines));
  } else {
    // Error keys use the 0-based index and messages the 1-based one: the third item gives key
    // `produits.2.produit` and "Ligne 3". A non-object item is skipped, so `lignes` can be shorter
    // than `produits`.
    for (std::size_t i = 0; i < lines->size(); ++i) {
      const Json& item = (*lines)[i];
      const std::string prefix = fmt::format("produits.{}.", i);
      if (!item.is_object()) {
        reader.add_error(prefix + "produit", fmt::format("Ligne {} : ligne invalide.", i + 1));
        continue;
      }
      http::BodyReader line(item, reader, prefix);
      ReturnLineInput entry;
      entry.produit_id = product_id_of(item);
      // The entry is still pushed; the recorded error makes `finish` refuse the whole body.
      if (entry.produit_id <= 0) {
        reader.add_error(prefix + "produit", fmt::format("Ligne {} : produit manquant.", i + 1));
      }
      entry.quantite =
          line.quantity("quantite",
                        {.required = true,
                         .max = kMaxQuantity,
                         .message = fmt::format(
                             "Ligne {} : la quantité doit être un nombre positif ou nul.", i + 1)})
              .value_or(0);
      entry.prix_unitaire =
          line.money(
                  "prix_unitaire",
                  {.label = "Le prix unitaire",
                   .required = true,
                   .max = kMaxAmount,
                   .message = fmt::format(
                       "Ligne {} : le prix unitaire doit être un montant positif ou nul.", i + 1)})
              .value_or(0);
      // The line discount is optional and defaults to 0.
      entry.remise =
          line.money("remise",
                     {.label = "La remise",
                      .max = kMaxAmount,
                      .message = fmt::format(
                          "Ligne {} : la remise doit être un montant positif ou nul.", i + 1)})
              .value_or(0);
      input.lignes.push_back(entry);
    }
  }
  // The total is read with the quantity reader, so it is kept in thousandths as the field's name
  // says, with the amount cap scaled to match.
  input.montant_total_milliemes =
      reader
          .quantity("montant_total",
                    {.required = true,
                     .max = kMaxAmount * util::kThousandth,
                     .message = "Le montant total doit être un nombre positif ou nul."})
          .value_or(0);
  input.remise = reader
                     .money("remise", {.label = "La remise",
                                       .max = kMaxAmount,
                                       .message = "La remise doit être un montant positif ou nul."})
                     .value_or(0);
  input.date = reader.text("date", {.label = "La date", .max_length = 40}).value_or("");
  // An empty key counts as no key, so it never matches an earlier correction.
  if (const auto key = reader.text("idempotency_key", {.label = "La clé", .max_length = 100})) {
    if (!key->empty()) input.cle = *key;
  }
  // Runs after every field so that all errors are reported together.
  reader.finish();
  return input;
}

// Sales and lines are written in field order; the reserve is a size estimate of about 700 bytes a
// sale plus the two brackets.
std::string history_to_json(const std::vector<HistorySale>& sales,
                            const std::vector<sales_journal::JournalRow>* journal) {
  std::string out;
  out.reserve(sales.size() * 700 + 2);
  http::JsonWriter w(out);
  w.begin_array();
  for (const HistorySale& v : sales) {
    w.begin_object();
    w.member("id", v.id);
    w.member("date_vente", v.date_vente);
    w.key("user");
    w.begin_object();
    // The `user` object holds only the seller's name, null when the sale has none.
    write_optional(w, "name", v.vendeur);
    w.end_object();
    w.member("client_nom", v.client_nom);
    w.member("client_numero", v.client_numero);
    w.key("client");
    w.begin_object();
    // The linked customer record's name and phone are preferred, falling back to what was typed on
    // the sale.
    w.member("nom", v.client_fiche_nom.value_or(v.client_nom));
    w.member("telephone", v.client_fiche_telephone.value_or(v.client_numero));
    w.end_object();
    w.member("montant_total", v.montant_total);
    w.member("remise", v.remise);
    w.member("surplus", v.surplus);
    w.member("statut", v.statut);
    w.member("type_paiement", v.type_paiement);
    write_optional(w, "moyen_paiement", v.moyen_paiement);
    w.member("montant_avance", v.montant_avance);
    w.member("montant_restant", v.montant_restant);
    w.key("detail_ventes");
    w.begin_array();
    for (const HistoryLine& l : v.lignes) {
      w.begin_object();
      w.member("id", l.id);
      w.member("produit_id", l.produit_id);
      w.key("produit");
      w.begin_object();
      w.member("nom", l.nom);
      write_optional(w, "image", l.image);
      w.end_object();
      // Quantities are written through the writer's thousandths form rather than as the stored
      // integer.
      w.key("quantite");
      w.thousandths(l.quantite);
      w.member("prix_unitaire", l.prix_unitaire);
      w.member("prix_base", l.prix_base);
      w.member("remise", l.remise);
      w.member("surplus", l.surplus);
      w.member("surplus_unitaire", l.surplus_unitaire);
      w.end_object();
    }
    w.end_array();
    // When given, the same journal is written inside every sale object; the one-sale detail is the
    // case that passes it.
    if (journal) {
      w.key("journal");
      w.begin_array();
      for (const sales_journal::JournalRow& row : *journal) {
        w.begin_object();
        w.member("numero", row.numero);
        w.member("evenement", row.evenement);
        w.member("date", row.date);
        w.member("montant", row.montant);
        w.end_object();
      }
      w.end_array();
    }
    w.end_object();
  }
  w.end_array();
  return out;
}

}  // namespace tobaro::history
