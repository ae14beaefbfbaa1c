/*
 * Wires the stock HTTP routes: the replenishment list and post, a stock adjustment after a
 * physical count, and the stock valuation. Request bodies are read with http::BodyReader, which
 * collects field errors keyed by their JSON path until `finish`. The parsed values go to
 * StockService, and each reply is built here, with thousandths turned into JSON numbers by
 * thousandths_to_json. Purchase values and margins appear in a reply only when shows_costs allows
 * them for the caller.
 */
#include "modules/catalog/stock_routes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "http/body_reader.hpp"
#include "http/errors.hpp"
#include "modules/catalog/product_encoding.hpp"
#include "modules/catalog/product_routes.hpp"
#include "modules/catalog/stock_encoding.hpp"
#include "util/decimal.hpp"

namespace tobaro::catalog {

using http::Json;
using http::Request;
using http::Response;

namespace {

// This caps the lines of one replenishment; a longer list is refused before any line is read.
constexpr std::size_t kMaxReplenishmentLines = 5000;

constexpr std::size_t kMaxKeyLength = 100;

// The key a till sends with a write it may send again; none when absent or empty.
std::optional<std::string> read_key(http::BodyReader& reader) {
  const auto key = reader.text("idempotency_key",
                               {.label = "La clé d'idempotence", .max_length = kMaxKeyLength});
  if (!key || key->empty()) return std::nullopt;
  return key;
}

struct ReplenishmentRequest {
  std::vector<ReplenishmentLine> lines;
  std::optional<std::string> key;
};

// {"produits": [{"produit_id", "quantite", ...}], "idempotency_key"}. The name and prices the
// screen sends with each line are not read: the product's own are recorded.
ReplenishmentRequest read_replenishment(Request& request) {
  // `reader` gathers the errors, while the raw body is used to walk the `produits` array; a
  // per-line reader is built from `reader` with a prefix.
  http::BodyReader reader(request.json());
  const Json& body = request.json();
  std::vector<ReplenishmentLine> lines;
  const auto it = body.find("produits");
  // A missing, non-array or empty `produits` is refused at once, before any other field is read.
  if (it == body.end() || !it->is_array() || it->empty()) {
    throw http::unprocessable(Json{
        {"produits", Json::array({"La liste des produits à réapprovisionner est obligatoire."})}});
  }
  if (it->size() > kMaxReplenishmentLines) {
    throw http::unprocessable(
        Json{{"produits", Json::array({fmt::format("Au plus {} lignes par réapprovisionnement.",
                                                   kMaxReplenishmentLines)})}});
  }
  // Each line's errors are keyed by its index, and its messages count from 1: the first line
  // reports under `produits.0.produit_id` as `Ligne 1`.
  for (std::size_t i = 0; i < it->size(); ++i) {
    const Json& item = (*it)[i];
    const std::string prefix = fmt::format("produits.{}.", i);
    if (!item.is_object()) {
      reader.add_error(prefix + "produit_id", fmt::format("Ligne {} : ligne invalide.", i + 1));
      // A non-object line gets an error and is skipped; the loop goes on, so every bad line is
      // reported in one reply.
      continue;
    }
    http::BodyReader line(item, reader, prefix);
    const std::string product_message =
        fmt::format("Ligne {} : le produit n'est pas valide.", i + 1);
    const auto produit_id = line.integer("produit_id", {.label = "Le produit",
                                                        .required = true,
                                                        .min = 1,
                                                        .accept_text = true,
                                                        .message = product_message});
    const std::string quantity_message =
        fmt::format("Ligne {} : la quantité doit être un nombre entier supérieur à 0.", i + 1);
    // A whole quantity is required, capped at kMaxQuantityUnits units expressed in thousandths.
    const auto quantite = line.quantity("quantite", {.required = true,
                                                     .min = 1,
                                                     .max = kMaxQuantityUnits * util::kThousandth,
                                                     .whole = true,
                                                     .message = quantity_message});
    // Only lines with both values valid are kept; the others have left their errors in the shared
    // reader.
    if (produit_id && quantite) lines.push_back(ReplenishmentLine{*produit_id, *quantite});
  }
  auto key = read_key(reader);
  reader.finish();
  return {std::move(lines), std::move(key)};
}

const std::string* reason_of(std::string_view motif) {
  // This vector is built once from kAdjustmentReasons; the returned pointer points into it, so it
  // stays valid for the program's run.
  static const std::vector<std::string> reasons(std::begin(kAdjustmentReasons),
                                                std::end(kAdjustmentReasons));
  const auto it = std::find(reasons.begin(), reasons.end(), motif);
  return it == reasons.end() ? nullptr : &*it;
}

Adjustment read_adjustment(Request& request) {
  http::BodyReader reader(request.json());
  Adjustment adjustment;
  const auto produit_id = reader.integer(
      "produit_id", {.label = "Le produit", .required = true, .min = 1, .accept_text = true});
  // The lower bound is opened fully so that a negative count gets kNegativeCount, added just
  // below.
  const auto counted =
      reader.quantity("quantite_physique", {.label = "La quantité physique constatée",
                                            .required = true,
                                            .min = std::numeric_limits<std::int64_t>::min(),
                                            .max = kMaxQuantityUnits * util::kThousandth});
  if (counted && *counted < 0) {
    reader.add_error("quantite_physique", std::string(texts::kNegativeCount));
  }
  const auto motif =
      reader.text("motif", {.label = "Le motif de la régularisation", .required = true});
  // The motif must equal one of kAdjustmentReasons exactly.
  if (motif && !reason_of(*motif)) {
    reader.add_error("motif", "Le motif de la régularisation n'est pas reconnu.");
  }
  const auto note = reader.text("note", {.label = "L'observation", .max_length = 1000});
  adjustment.cle = read_key(reader);
  reader.finish();
  adjustment.produit_id = *produit_id;
  adjustment.quantite_physique = *counted;
  adjustment.motif = *motif;
  // An empty note is kept as none.
  if (note && !note->empty()) adjustment.note = *note;
  return adjustment;
}

// The cost fields (total and per-category purchase value, gross margin, average margin rate) are
// added only when `costs` is true; the rest is always sent.
Json valuation_json(const Valuation& v, bool costs) {
  Json body{{"total_quantite_physique", thousandths_to_json(v.total_quantite_physique)},
            {"total_articles_distincts", v.total_articles_distincts}};
  if (costs) body["total_valeur_achat"] = v.total_valeur_achat;
  body["total_valeur_vente"] = v.total_valeur_vente;
  if (costs) {
    body["marge_brute_potentielle"] = v.marge_brute_potentielle;
    // The rate is held in tenths, and multiplying by 100 gives thousandths: 125 becomes 12500,
    // sent as 12.5.
    body["taux_marge_moyen"] = thousandths_to_json(v.taux_marge_moyen_dixiemes * 100);
  }
  body["articles_en_rupture"] = v.articles_en_rupture;
  body["articles_stock_faible"] = v.articles_stock_faible;
  Json categories = Json::array();
  for (const CategoryValuation& category : v.categories) {
    Json item{{"nom", category.nom},
              {"quantite_totale", thousandths_to_json(category.quantite_totale)},
              {"articles_count", category.articles_count},
              {"valeur_vente", category.valeur_vente}};
    if (costs) item["valeur_achat"] = category.valeur_achat;
    categories.push_back(std::move(item));
  }
  body["categories"] = std::move(categories);
  return body;
}

}  // namespace

void register_stock_routes(http::RouteRegistry& routes, std::shared_ptr<StockService> stock,
                           std::shared_ptr<ProductService> products) {
  // Every live product is offered for replenishment; the screen sorts and filters them.
  routes.get("/api/reappro", [products](Request& request) {
    return product_list_response(*products, request, ProductState::live);
  });
  routes.post("/api/reappro", [stock](Request& request) {
    const ReplenishmentRequest sent = read_replenishment(request);
    const Replenishment done =
        stock->replenish(*request.auth, *request.boutique_id, sent.lines, sent.key);
    // `lignes` is the number of lines sent, and `numero_piece` is null when the replenishment has
    // none.
    Json body{{"message", texts::kReplenished}, {"id", done.id}, {"lignes", sent.lines.size()}};
    if (shows_costs(request)) body["valeur_achat"] = done.valeur_achat;
    body["numero_piece"] = done.numero_piece ? Json(*done.numero_piece) : Json(nullptr);
    return Response::json(201, body);
  });
  routes.post("/api/stocks/adjustment", [stock](Request& request) {
    const Adjustment adjustment = read_adjustment(request);
    // `ecart` is physical minus theoretical: 5000 expected and 4500 counted send -0.5.
    const AdjustmentResult result = stock->adjust(*request.auth, *request.boutique_id, adjustment);
    return Response::json(
        Json{{"message", texts::kAdjusted},
             {"produit_id", adjustment.produit_id},
             {"quantite_theorique", thousandths_to_json(result.quantite_theorique)},
             {"quantite_physique", thousandths_to_json(result.quantite_physique)},
             {"ecart", thousandths_to_json(result.quantite_physique - result.quantite_theorique)}});
  });
  routes.get("/api/stocks/valuation", [stock](Request& request) {
    // Cost figures are left out for callers that shows_costs refuses.
    return Response::json(
        valuation_json(stock->valuation(*request.boutique_id), shows_costs(request)));
  });
}

}  // namespace tobaro::catalog
