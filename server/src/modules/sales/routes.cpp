/*
 * Registers the two sale routes. POST /api/ventes decodes one record, lets SaleService record it,
 * and answers its sale and invoice ids; any decoding error propagates as the thrown ApiError. POST
 * /api/ventes/sync-offline checks the shape and size of the "ventes" list, decodes each entry
 * separately so one bad entry does not stop the rest, hands all of them to sync_offline, and turns
 * the outcome into lists of synced entries and errors.
 */
#include "modules/sales/routes.hpp"

#include <spdlog/spdlog.h>

#include "http/errors.hpp"
#include "http/request.hpp"
#include "http/response.hpp"

namespace tobaro::sales {

using http::Json;
using http::Request;
using http::Response;

namespace {

// The queue of one device is sent at once; far more than a day of sales of any till.
constexpr std::size_t kMaxSyncEntries = 5000;

// Each entry read on its own: one that cannot be read is reported, and the others still drain.
std::vector<OfflineEntry> read_offline_entries(const Json& ventes) {
  std::vector<OfflineEntry> entries;
  entries.reserve(ventes.size());
  for (const Json& item : ventes) {
    // The entry is appended before it is read, so each item keeps a slot in order; one without a
    // usable offline_id stays with neither a record nor a refusal.
    OfflineEntry& entry = entries.emplace_back();
    entry.offline_id = offline_id_of(item);
    if (!entry.offline_id) continue;
    try {
      entry.record = read_sale_record(item);
    } catch (const http::ApiError& error) {
      // A decoding refusal keeps its message and its per-field errors for the answer of that entry
      // alone.
      entry.refusal = error.text();
      entry.refusal_errors = error.field_errors();
    } catch (const std::exception& error) {
      spdlog::error("offline sale {} not recorded: {}", *entry.offline_id, error.what());
      entry.refusal = std::string(http::texts::kInternal);
    }
  }
  return entries;
}

// A missing invoice is sent as JSON null, not left out.
Json id_or_null(const std::optional<std::int64_t>& id) { return id ? Json(*id) : Json(nullptr); }

}  // namespace

void register_routes(http::RouteRegistry& routes, std::shared_ptr<SaleService> sales) {
  routes.post("/api/ventes", [sales](Request& request) {
    const SaleRecord record = read_sale_record(request.json());
    const RecordedSale done = sales->record(*request.auth, *request.boutique_id, record);
    Json answer{{"message", done.is_proforma ? texts::kProformaRecorded : texts::kRecorded},
                {"venteID", done.vente_id},
                {"factID", id_or_null(done.facture_id)}};
    // A till that lost our answer sends the same record again: it gets the sale it made.
    if (done.duplicate) {
      answer["duplicate"] = true;
      return Response::json(200, std::move(answer));
    }
    return Response::json(201, std::move(answer));
  });
  routes.post("/api/ventes/sync-offline", [sales](Request& request) {
    const Json& body = request.json();
    // find is called only on an object; otherwise end() marks the list as missing.
    const auto it = body.is_object() ? body.find("ventes") : body.end();
    if (!body.is_object() || it == body.end() || !it->is_array()) {
      throw http::unprocessable(
          Json{{"ventes", Json::array({"La liste des ventes à synchroniser est obligatoire."})}});
    }
    // The size is checked before any entry is decoded.
    if (it->size() > kMaxSyncEntries) {
      throw http::unprocessable(
          Json{{"ventes", Json::array({"Trop de ventes dans un seul envoi."})}});
    }
    const SyncOutcome outcome =
        sales->sync_offline(*request.auth, *request.boutique_id, read_offline_entries(*it));
    Json synced = Json::array();
    for (const auto& [offline_id, sale] : outcome.synced) {
      // The sale id is sent under both "vente_id" and "venteID".
      synced.push_back(Json{{"offline_id", offline_id},
                            {"vente_id", sale.vente_id},
                            {"venteID", sale.vente_id},
                            {"factID", id_or_null(sale.facture_id)},
                            {"duplicate", sale.duplicate}});
    }
    // The errors are sent as sync_offline built them.
    return Response::json(Json{{"synced", std::move(synced)}, {"errors", outcome.errors}});
  });
}

}  // namespace tobaro::sales
