/*
 * Turns HTTP request bodies into NatureInput values and binds the five nature endpoints to
 * NatureService. decode_nature reads every field through one BodyReader, which collects errors per
 * field, and read_config checks the config object's units and unit label while building a cleaned
 * copy. reader.finish() is called only after every field has been read. Each handler passes the
 * caller's auth context to the service and wraps the returned nature with to_json.
 */
#include "modules/natures/routes.hpp"

#include "http/body_reader.hpp"
#include "modules/natures/encoding.hpp"

namespace tobaro::natures {

using http::Json;
using http::Request;
using http::Response;

namespace {

// Upper bound on config.units; the error text for too many units states 50, so the two must change
// together.
constexpr std::size_t kMaxUnits = 50;
// Limit on the serialized size of the cleaned config, counted in bytes of dump_json output rather
// than in characters.
constexpr std::size_t kMaxConfigBytes = 16 * 1024;

// `config.units`: a list of unit names, trimmed, none empty.
void read_config(http::BodyReader& reader, bool creating, NatureInput& input) {
  // When no object comes back, input.config stays unset and the stored config is kept.
  const Json* config = reader.object("config", "La configuration", creating);
  if (!config) return;
  // result starts as a copy of the whole object, so keys other than units and unit_label pass
  // through unchanged.
  Json result = *config;
  const auto units = config->find("units");
  // On an update, a missing or null units key is allowed and the stored units are kept; only
  // creation requires it.
  if (units == config->end() || units->is_null()) {
    if (creating) reader.add_error("config.units", "Les unités sont obligatoires.");
  } else if (!units->is_array() || units->empty()) {
    reader.add_error("config.units", "Indiquez au moins une unité.");
  } else if (units->size() > kMaxUnits) {
    reader.add_error("config.units", "Une nature ne peut pas avoir plus de 50 unités.");
  } else {
    Json cleaned = Json::array();
    for (const Json& unit : *units) {
      // Non-string entries become empty and so fail the check below. Names are trimmed before the
      // 50-character limit is applied in UTF-8 characters, so "  kg " is stored as "kg".
      const std::string name = unit.is_string() ? http::trim(unit.get<std::string>()) : "";
      if (name.empty() || http::utf8_length(name) > 50) {
        reader.add_error("config.units", "Chaque unité doit être un texte de 1 à 50 caractères.");
        // The first bad unit stops the read: input.config is not set and the unit_label and size
        // checks are skipped.
        return;
      }
      cleaned.push_back(name);
    }
    result["units"] = cleaned;
  }
  const auto label = config->find("unit_label");
  if (label != config->end()) {
    const std::string text = label->is_string() ? http::trim(label->get<std::string>()) : "";
    if (text.empty() || http::utf8_length(text) > 50) {
      reader.add_error("config.unit_label",
                       "Le libellé des quantités doit être un texte de 1 à 50 caractères.");
      return;
    }
    result["unit_label"] = text;
  }
  // Size is measured on the cleaned result, after trimming.
  if (http::dump_json(result).size() > kMaxConfigBytes) {
    reader.add_error("config", "La configuration est trop volumineuse.");
    return;
  }
  input.config = std::move(result);
}

}  // namespace

// The name is required only on creation; on an update it may be absent.
NatureInput decode_nature(const Json& body, bool creating) {
  http::BodyReader reader(body);
  NatureInput input;
  input.name = reader.text(
      "name", {.label = "Le nom", .required = creating, .min_length = 1, .max_length = 100});
  // Sent blank on an update: a nature without a name, never "leave it as it is".
  if (!creating && reader.has("name") && (!input.name || input.name->empty()) &&
      !reader.has_error("name")) {
    reader.add_error("name", "Le nom est obligatoire.");
  }
  input.description = reader.text("description", {.label = "La description", .max_length = 1000});
  input.is_active = reader.boolean("is_active", "Le statut");
  read_config(reader, creating, input);
  // The slug is read only so the service can refuse any change to it.
  input.slug = reader.text("slug", {.label = "Le slug", .max_length = 100});
  reader.finish();
  return input;
}

void register_routes(http::RouteRegistry& routes, std::shared_ptr<NatureService> service) {
  routes.get("/api/natures", [service](Request& request) {
    Json list = Json::array();
    for (const Nature& nature : service->list(*request.auth)) list.push_back(to_json(nature));
    return Response::json(list);
  });
  routes.get("/api/natures/{id}", [service](Request& request) {
    return Response::json(to_json(service->get(*request.auth, request.id_param("id"))));
  });
  // Creation answers with status 201, the message and the nature as stored.
  routes.post("/api/natures", [service](Request& request) {
    const Nature nature = service->create(*request.auth, decode_nature(request.json(), true));
    return Response::json(201, Json{{"message", texts::kCreated}, {"nature", to_json(nature)}});
  });
  routes.put("/api/natures/{id}", [service](Request& request) {
    const std::int64_t id = request.id_param("id");
    // The id comes from the path, and creating false lets every field be absent.
    const Nature nature = service->update(*request.auth, id, decode_nature(request.json(), false));
    return Response::json(Json{{"message", texts::kUpdated}, {"nature", to_json(nature)}});
  });
  routes.del("/api/natures/{id}", [service](Request& request) {
    service->remove(*request.auth, request.id_param("id"));
    return Response::json(Json{{"message", texts::kDeleted}});
  });
}

}  // namespace tobaro::natures
