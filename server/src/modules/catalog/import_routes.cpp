/*
 * Exposes the CSV product import as a multipart POST. The form is parsed against fixed rules. The
 * file and the category are then checked together, so both faults can come back in a single 422,
 * and ImportService does the rest. An ImportRefused becomes a 422 that lists every refused line. A
 * successful import reports the created, updated and unchanged counts, plus the encoding the file
 * was read in.
 */
#include "modules/catalog/import_routes.hpp"

#include <fmt/format.h>

#include "domain/text.hpp"
#include "http/errors.hpp"
#include "http/multipart.hpp"
#include "util/decimal.hpp"

namespace tobaro::catalog {

using http::Json;
using http::Request;
using http::Response;

namespace {

// This size is written into the text and not derived from kMaxImportBytes, so changing one means
// changing the other by hand.
constexpr std::string_view kFileTooLarge =
    "Le fichier dépasse la taille maximale autorisée (5 Mo). Découpez-le en plusieurs fichiers.";
constexpr std::string_view kNoFile = "Veuillez choisir un fichier CSV.";
constexpr std::string_view kNoCategory = "Veuillez sélectionner une catégorie.";

// The rules are built once, on first use. The parser accepts only the categorie_id text part and
// the file part, with at most 10 parts in all.
const http::FormRules& import_rules() {
  static const http::FormRules rules{.text_fields = {"categorie_id"},
                                     .file_fields = {"file"},
                                     .max_file_bytes = kMaxImportBytes,
                                     .max_parts = 10,
                                     .file_too_large = kFileTooLarge};
  return rules;
}

// A refused file: `message` leads, `error` says why (the screen shows both), and every
// refused line is listed with its number.
Response refused(const ImportRefused& refusal) {
  // errors.file repeats error, so a screen that shows field errors shows the reason under the file
  // input as well.
  Json lines = Json::array();
  for (const ImportFault& fault : refusal.faults()) {
    lines.push_back(Json{{"ligne", fault.ligne}, {"raison", fault.raison}});
  }
  return Response::json(422, Json{{"message", refusal.message()},
                                  {"error", refusal.error()},
                                  {"errors", {{"file", Json::array({refusal.error()})}}},
                                  {"lignes", std::move(lines)}});
}

}  // namespace

void register_import_routes(http::RouteRegistry& routes, std::shared_ptr<ImportService> service) {
  routes.post("/api/produits/import-csv", [service](Request& request) {
    const auto form =
        http::MultipartForm::parse(request.header("Content-Type"), request.body, import_rules());
    Json errors = Json::object();
    const auto file = form.file("file");
    if (!file) errors["file"] = Json::array({kNoFile});
    std::optional<std::int64_t> categorie_id;
    // A missing, non-numeric, zero or negative categorie_id all lead to the same message.
    if (const auto text = form.text("categorie_id")) {
      categorie_id = util::parse_whole(domain::trim(*text));
    }
    if (!categorie_id || *categorie_id <= 0) errors["categorie_id"] = Json::array({kNoCategory});
    // Both fields are checked before throwing, so a form missing both gets both errors in one
    // answer.
    if (!errors.empty()) throw http::unprocessable(errors);
    // Only ImportRefused is turned into the line-by-line answer here.
    try {
      const ImportSummary summary =
          service->import(*request.auth, *request.boutique_id, *categorie_id, file->data);
      return Response::json(Json{
          {"message", fmt::format("Importation terminée : {} produit(s) créé(s), {} mis à jour, "
                                  "{} inchangé(s).",
                                  summary.crees, summary.mis_a_jour, summary.inchanges)},
          {"crees", summary.crees},
          {"mis_a_jour", summary.mis_a_jour},
          {"inchanges", summary.inchanges},
          {"encodage", summary.converted ? "windows-1252" : "utf-8"}});
    } catch (const ImportRefused& refusal) {
      return refused(refusal);
    }
  });
}

}  // namespace tobaro::catalog
