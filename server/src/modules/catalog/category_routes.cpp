/*
 * Connects the category endpoints to CategoryService. Each handler takes the shop from the request
 * and, for create and update, reads the body into a CategoryDraft. It then calls one service
 * method and turns the resulting Category into JSON. None of the handlers catches anything, so
 * refusals from the body reader or the service leave them as they are. Only creation reads the
 * offline marker, which is how a resent offline create gets back the record it first made.
 */
#include "modules/catalog/category_routes.hpp"

#include "http/body_reader.hpp"

namespace tobaro::catalog {

using http::Json;
using http::Request;
using http::Response;

namespace {

// Longest offline marker accepted, passed to the body reader as max_length.
constexpr std::size_t kMaxOfflineId = 100;

// Builds the JSON shape shared by every category answer. is_general is not sent. A live category
// still carries the deleted_at key, with a JSON null as its value.
Json to_json(const Category& category) {
  return Json{{"id", category.id},
              {"nom", category.nom},
              {"description", category.description},
              {"boutique_id", category.boutique_id},
              {"created_at", category.created_at},
              {"updated_at", category.updated_at},
              {"deleted_at", category.deleted_at ? Json(*category.deleted_at) : Json(nullptr)}};
}

// Screens send the whole record back (id, shop, dates): only the name, the description and
// the offline marker are read.
CategoryDraft read_draft(Request& request, bool with_offline_id) {
  http::BodyReader reader(request.json());
  CategoryDraft draft;
  const auto nom =
      reader.text("nom", {.label = "Le nom de la catégorie", .required = true, .max_length = 255});
  const auto description =
      reader.text("description", {.label = "La description", .max_length = 1000});
  std::optional<std::string> offline_id;
  if (with_offline_id) {
    offline_id = reader.text("offline_id",
                             {.label = "L'identifiant hors-ligne", .max_length = kMaxOfflineId});
  }
  reader.finish();
  // An absent field becomes an empty string here, so the service always receives plain strings for
  // the name and the description.
  draft.nom = nom.value_or("");
  draft.description = description.value_or("");
  // An empty offline marker is treated as no marker, so the draft never triggers an offline-id
  // lookup with an empty value.
  if (offline_id && !offline_id->empty()) draft.offline_id = std::move(offline_id);
  return draft;
}

}  // namespace

void register_category_routes(http::RouteRegistry& routes,
                              std::shared_ptr<CategoryService> service) {
  // Every handler dereferences request.boutique_id without a check, so it must already be set when
  // these routes run.
  routes.get("/api/categories", [service](Request& request) {
    Json list = Json::array();
    for (const Category& category : service->list(*request.boutique_id)) {
      list.push_back(to_json(category));
    }
    return Response::json(list);
  });
  routes.get("/api/categories/{id}", [service](Request& request) {
    return Response::json(to_json(service->get(*request.boutique_id, request.id_param("id"))));
  });
  routes.post("/api/categories", [service](Request& request) {
    // Creation is the only call that reads offline_id, because only creation can be replayed by
    // the offline synchroniser.
    const CategoryDraft draft = read_draft(request, /*with_offline_id=*/true);
    const CreatedCategory created = service->create(*request.boutique_id, draft);
    // The record at the top (the synchroniser reads `id`) and again under `categorie`; a
    // replayed offline record gets the same answer as its first sending.
    Json body = to_json(created.category);
    // The same serialised record is placed both at the top level and under categorie.
    body["categorie"] = to_json(created.category);
    body["message"] = texts::kCategoryCreated;
    return Response::json(201, body);
  });
  routes.put("/api/categories/{id}", [service](Request& request) {
    const std::int64_t id = request.id_param("id");
    // offline_id is not read on update, so any marker sent with an update is ignored.
    const CategoryDraft draft = read_draft(request, /*with_offline_id=*/false);
    const Category category = service->update(*request.boutique_id, id, draft);
    return Response::json(
        Json{{"message", texts::kCategoryUpdated}, {"categorie", to_json(category)}});
  });
  routes.del("/api/categories/{id}", [service](Request& request) {
    service->remove(*request.boutique_id, request.id_param("id"));
    return Response::json(Json{{"message", texts::kCategoryDeleted}});
  });
}

}  // namespace tobaro::catalog
