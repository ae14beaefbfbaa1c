/*
 * Serves the transfer HTTP endpoints by calling TransferService: the shop's transfer list, its
 * partner shops, one transfer, and the creation of a transfer. A POST body is turned into a
 * TransferRequest by read_request, where one BodyReader gathers every field error and raises them
 * together at finish, before the service runs. Answers are built with transfer_json and shop_json
 * from the current shop's point of view, and cost figures are included only when shows_values
 * allows them. A creation that replays an earlier key answers 200 rather than 201.
 */
#include "modules/transfers/routes.hpp"

#include <fmt/format.h>

#include "http/body_reader.hpp"
#include "http/errors.hpp"
#include "modules/catalog/product_encoding.hpp"
#include "modules/transfers/encoding.hpp"
#include "util/decimal.hpp"

namespace tobaro::transfers {

using http::Json;
using http::Request;
using http::Response;

namespace {

// Upper bound on the lines of one transfer; a longer array is refused as a whole without any of
// its lines being read.
constexpr std::size_t kMaxArticles = 1000;
// Longest retry key accepted, whether it comes from the header or from the body.
constexpr std::size_t kMaxKeyLength = 100;

// Figures a transfer shows at cost: for users with either financial right.
bool shows_values(const Request& request) {
  // A request without an auth context simply gets the figures hidden; it is not an error.
  return request.auth && (request.auth->has(http::Permission::can_view_ca) ||
                          request.auth->has(http::Permission::can_view_margins));
}

// The till's retry key: the Idempotency-Key header, else `offline_id` in the body.
std::optional<std::string> key_of(const Request& request, http::BodyReader& reader) {
  std::optional<std::string> key;
  // The header wins: when it is present, `offline_id` in the body is never read or validated.
  if (const auto header = request.header("Idempotency-Key")) {
    key = std::string(*header);
  } else if (auto text = reader.text(
                 "offline_id", {.label = "La clé de la demande", .max_length = kMaxKeyLength})) {
    key = std::move(*text);
  }
  // An empty key counts as no key, so execute skips the idempotency lookup for it.
  if (key && key->empty()) key.reset();
  // The body text is already bounded by max_length, so this mainly catches an over-long header;
  // the error is still reported under `offline_id`.
  if (key && key->size() > kMaxKeyLength) {
    reader.add_error("offline_id", "La clé de la demande est trop longue.");
  }
  return key;
}

TransferRequest read_request(Request& request) {
  http::BodyReader reader(request.json());
  TransferRequest out;
  out.cle_idempotence = key_of(request, reader);
  // Required and at least 1; accept_text also takes the id as text, as a select box sends it.
  const auto dest = reader.integer("boutique_dest_id", {.label = "La boutique de destination",
                                                        .required = true,
                                                        .min = 1,
                                                        .accept_text = true,
                                                        .message = "Veuillez sélectionner la "
                                                                   "boutique de destination."});
  const auto note = reader.text("note", {.label = "La note", .max_length = 1000});
  const Json& body = request.json();
  const auto it = body.find("articles");
  // A missing field, a non-array and an empty array all get the same message.
  if (it == body.end() || !it->is_array() || it->empty()) {
    reader.add_error("articles", "Veuillez ajouter au moins un produit avec une quantité valide.");
  } else if (it->size() > kMaxArticles) {
    reader.add_error("articles", fmt::format("Au plus {} lignes par transfert.", kMaxArticles));
  } else {
    for (std::size_t i = 0; i < it->size(); ++i) {
      const Json& item = (*it)[i];
      // Errors of line i are keyed "articles.i.field" with i counted from 0, while messages count
      // from 1: the third line's quantity error is keyed "articles.2.quantite" and reads "Ligne
      // 3".
      const std::string prefix = fmt::format("articles.{}.", i);
      if (!item.is_object()) {
        reader.add_error(prefix + "produit_id", fmt::format("Ligne {} : ligne invalide.", i + 1));
        continue;
      }
      // The line reader is built on the parent reader with the line's prefix, so its errors are
      // raised by the single reader.finish() below.
      http::BodyReader line(item, reader, prefix);
      const auto produit_id = line.integer(
          "produit_id", {.label = "Le produit",
                         .required = true,
                         .min = 1,
                         .accept_text = true,
                         .message = fmt::format("Ligne {} : le produit n'est pas valide.", i + 1)});
      // Quantities are in thousandths: min 1 is one thousandth of a unit, and max is
      // kMaxQuantityUnits whole units.
      const auto quantite = line.quantity(
          "quantite",
          {.required = true,
           .min = 1,
           .max = catalog::kMaxQuantityUnits * util::kThousandth,
           .message = fmt::format("Ligne {} : la quantité doit être supérieure à 0.", i + 1)});
      // A line is kept only when both fields were read; otherwise its error is already recorded
      // and finish will refuse the request.
      if (produit_id && quantite) out.articles.push_back({*produit_id, *quantite});
    }
  }
  // Must come before `*dest`: a missing or invalid destination has recorded an error, and the
  // dereference relies on finish raising it.
  reader.finish();
  out.boutique_dest_id = *dest;
  // An empty note is stored as no note.
  if (note && !note->empty()) out.note = *note;
  return out;
}

// Each row is encoded relative to `boutique_id`, because a transfer is either leaving or entering
// that shop.
Json list_json(const std::vector<TransferRow>& rows, std::int64_t boutique_id, bool costs) {
  Json list = Json::array();
  for (const TransferRow& row : rows) list.push_back(transfer_json(row, boutique_id, costs));
  return list;
}

}  // namespace

void register_routes(http::RouteRegistry& routes, std::shared_ptr<TransferService> service) {
  routes.get("/api/transferts", [service](Request& request) {
    return Response::json(list_json(service->list(*request.boutique_id), *request.boutique_id,
                                    shows_values(request)));
  });
  routes.get("/api/transferts/boutiques", [service](Request& request) {
    Json list = Json::array();
    for (const ShopCard& shop : service->partners(*request.boutique_id)) {
      list.push_back(shop_json(shop));
    }
    return Response::json(list);
  });
  routes.get("/api/transferts/{id}", [service](Request& request) {
    const TransferRow row = service->get(*request.boutique_id, request.id_param("id"));
    return Response::json(transfer_json(row, *request.boutique_id, shows_values(request)));
  });
  routes.post("/api/transferts", [service](Request& request) {
    const TransferRequest transfer = read_request(request);
    const RecordedTransfer done = service->execute(*request.auth, *request.boutique_id, transfer);
    // 200 when the key was already used and nothing moved, 201 when stock was moved now.
    return Response::json(done.replayed ? 200 : 201,
                          Json{{"message", texts::kTransferDone},
                               {"transfert", transfer_json(done.transfer, *request.boutique_id,
                                                           shows_values(request))}});
  });
}

}  // namespace tobaro::transfers
