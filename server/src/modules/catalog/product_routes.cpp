/*
 * Registers the catalogue's HTTP routes: live and trashed lists, the edit detail with its
 * movements, creation, update, trash, restore, branch availability and top sellers. Each handler
 * hands the work to ProductService and decides from the caller's permission whether purchase costs
 * are shown. Product records are written through JsonWriter into a string, while smaller answers
 * are built as Json values. Handlers dereference request.boutique_id and, for writes, request.auth
 * without checking them.
 */
#include "modules/catalog/product_routes.hpp"

#include <limits>

#include "http/body_reader.hpp"
#include "http/errors.hpp"
#include "http/json_writer.hpp"
#include "modules/catalog/product_encoding.hpp"
#include "modules/catalog/stock_encoding.hpp"
#include "util/decimal.hpp"

namespace tobaro::catalog {

using http::Json;
using http::JsonWriter;
using http::Request;
using http::Response;

namespace {

// A little above the typical size of one product's record.
constexpr std::size_t kBytesPerProduct = 800;
// Used by /api/topvente. /api/topvente/{n} accepts 1 to kMaxTopSellers.
constexpr std::size_t kDefaultTopSellers = 5;
constexpr std::int64_t kMaxTopSellers = 50;

// A saved product: its record at the top (the synchroniser reads `id`) and under `produit`.
Response saved_product_response(int status, const ProductRow& row, const ProductView& view) {
  // The record's members are written at the top level, then the same record is written again whole
  // under `produit`.
  std::string body;
  JsonWriter out(body);
  out.begin_object();
  write_product_members(out, row, view);
  out.key("produit");
  write_product(out, row, view);
  out.end_object();
  return Response::json_text(status, std::move(body));
}

Response top_sellers_response(ProductService& service, const Request& request, std::size_t limit) {
  Json list = Json::array();
  for (const TopSeller& seller : service.top_sellers(*request.boutique_id, limit)) {
    // Revenue and quantity are both in thousandths, so their rounded ratio is FCFA per unit:
    // 1,000,000 over 2000 gives 500. The guard avoids dividing by zero.
    const std::int64_t unit_price =
        seller.quantite > 0 ? util::divide_rounded(seller.revenue_thousandths, seller.quantite) : 0;
    list.push_back(Json{
        {"produit",
         {{"id", seller.produit_id},
          {"nom", seller.nom},
          {"image", seller.image ? Json(service.pictures().url(*seller.image)) : Json(nullptr)},
          {"description", seller.description}}},
        {"total_quantite", thousandths_to_json(seller.quantite)},
        {"prix_unitaire", unit_price}});
  }
  return Response::json(list);
}

}  // namespace

bool shows_costs(const Request& request) {
  // A request without authentication never sees costs.
  return request.auth && request.auth->has(http::Permission::can_view_margins);
}

Response product_list_response(ProductService& service, const Request& request,
                               ProductState state) {
  // One view is shared by every row of the list.
  const ProductView view{service.pictures(), shows_costs(request)};
  std::string body;
  JsonWriter out(body);
  out.begin_array();
  service.scan(
      *request.boutique_id, state,
      // Sized once, so that a large catalogue is not copied at every doubling of the buffer.
      [&](std::size_t count) { body.reserve(count * kBytesPerProduct + 2); },
      [&](const ProductRow& row) { write_product(out, row, view); });
  out.end_array();
  return Response::json_text(200, std::move(body));
}

void register_product_routes(http::RouteRegistry& routes, std::shared_ptr<ProductService> service) {
  routes.get("/api/produits", [service](Request& request) {
    return product_list_response(*service, request, ProductState::live);
  });
  routes.get("/api/produits/trashed", [service](Request& request) {
    return product_list_response(*service, request, ProductState::trashed);
  });
  routes.get("/api/produits/editProd/{id}", [service](Request& request) {
    const ProductDetail detail = service->detail(*request.boutique_id, request.id_param("id"));
    const bool costs = shows_costs(request);
    std::string body;
    JsonWriter out(body);
    out.begin_object();
    // The product's members and `inventaires` share one object.
    write_product_members(out, detail.product, ProductView{service->pictures(), costs});
    out.key("inventaires");
    out.begin_array();
    for (const MovementRow& movement : detail.movements) write_movement(out, movement, costs);
    out.end_array();
    out.end_object();
    return Response::json_text(200, std::move(body));
  });
  routes.post("/api/produits", [service](Request& request) {
    // A missing name is an error on creation.
    const ProductInput input = read_product_form(request, /*creation=*/true);
    const SavedProduct saved = service->create(*request.auth, *request.boutique_id, input);
    return saved_product_response(201, saved.product,
                                  ProductView{service->pictures(), shows_costs(request)});
  });
  routes.post("/api/produits/{id}", [service](Request& request) {
    const std::int64_t id = request.id_param("id");
    const ProductInput input = read_product_form(request, /*creation=*/false);
    // On update, absent fields are left to the service to keep.
    const ProductRow row = service->update(*request.auth, *request.boutique_id, id, input);
    return saved_product_response(200, row, ProductView{service->pictures(), shows_costs(request)});
  });
  routes.del("/api/produits/{id}", [service](Request& request) {
    const std::int64_t id = request.id_param("id");
    // Answers with the id alone.
    service->trash(*request.boutique_id, id);
    // No `message`: the catalogue and the clothing list each show their own words.
    return Response::json(Json{{"id", id}});
  });
  routes.post("/api/produits/{id}/restore", [service](Request& request) {
    const std::int64_t id = request.id_param("id");
    // The restore body is JSON, not a multipart form.
    http::BodyReader reader(request.json());
    // Any number: the service tells a negative or excessive quantity in words of its own.
    const auto quantite =
        reader.quantity("quantite", {.label = "La quantité",
                                     .required = true,
                                     .min = std::numeric_limits<std::int64_t>::min()});
    // finish runs before quantite is dereferenced.
    reader.finish();
    const ProductRow row = service->restore(*request.auth, *request.boutique_id, id, *quantite);
    std::string body;
    JsonWriter out(body);
    out.begin_object();
    out.member("message", texts::kProductRestored);
    out.key("produit");
    write_product(out, row, ProductView{service->pictures(), shows_costs(request)});
    out.end_object();
    return Response::json_text(200, std::move(body));
  });
  routes.get("/api/produits/{id}/disponibilites-filiales", [service](Request& request) {
    const BranchAvailability availability =
        service->branches(*request.boutique_id, request.id_param("id"));
    Json filiales = Json::array();
    // Only shops with positive stock are counted and summed. A shop lacking the product reports
    // quantite 0, en_stock false and prix_vente null.
    std::int64_t available = 0;
    std::int64_t total = 0;
    for (const BranchShop& shop : availability.shops) {
      const std::int64_t quantite = shop.quantite.value_or(0);
      if (quantite > 0) {
        ++available;
        total += quantite;
      }
      filiales.push_back(
          Json{{"boutique_id", shop.boutique_id},
               {"nom", shop.nom},
               {"adresse", shop.adresse},
               {"telephone", shop.telephone},
               {"quantite", thousandths_to_json(quantite)},
               {"prix_vente", shop.prix_vente ? Json(*shop.prix_vente) : Json(nullptr)},
               {"en_stock", quantite > 0},
               {"is_parent", shop.is_parent}});
    }
    return Response::json(Json{{"produit", {{"nom", availability.nom}}},
                               {"total_filiales_disponibles", available},
                               {"total_stock_filiales", thousandths_to_json(total)},
                               {"filiales", filiales}});
  });
  routes.get("/api/topvente", [service](Request& request) {
    return top_sellers_response(*service, request, kDefaultTopSellers);
  });
  routes.get("/api/topvente/{n}", [service](Request& request) {
    // n must be a whole number from 1 to 50. Otherwise a 422 is thrown with the message keyed by
    // n.
    const auto n = util::parse_whole(request.param("n"));
    if (!n || *n < 1 || *n > kMaxTopSellers) {
      throw http::unprocessable(
          Json{{"n", Json::array({"Le nombre de produits doit être entre 1 et 50."})}});
    }
    return top_sellers_response(*service, request, static_cast<std::size_t>(*n));
  });
}

}  // namespace tobaro::catalog
