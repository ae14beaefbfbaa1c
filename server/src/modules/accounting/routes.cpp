/*
 * Registers the HTTP handlers for the accounting screens and for the trade views (turnover and the
 * invoice register). Each lambda captures a shared pointer to its service. A handler reads and
 * bounds its query or body values, throws a domain refusal when one is invalid, calls a single
 * service method with the request's shop id, and turns the result into JSON or, for the FEC
 * export, a CSV download. Every handler dereferences `request.boutique_id` without a check, and
 * `request.auth` where it is used, so both must already be set when the route runs.
 */
#include "modules/accounting/routes.hpp"

#include "domain/refusal.hpp"
#include "domain/text.hpp"
#include "http/request.hpp"
#include "http/response.hpp"
#include "modules/accounting/encoding.hpp"
#include "util/time.hpp"

namespace tobaro::accounting {

using http::Json;
using http::Request;
using http::Response;

namespace {

// Default number of lines per general-ledger page, used when `per_page` is absent.
constexpr std::int64_t kLedgerLinesPerPage = 1000;
// Ceiling on `per_page`, so a caller cannot ask for an unbounded page.
constexpr std::int64_t kMaxLedgerLinesPerPage = 10000;

// Without a `page` parameter the ledger is not paged at all (nullopt). With one, `per_page`
// defaults to 1000 and is capped, so per_page=50000 becomes 10000.
std::optional<LinePage> ledger_page(const http::QueryParams& query) {
  const auto page = read_query_id(query, "page", "Le numéro de page");
  if (!page) return std::nullopt;
  const auto per_page = read_query_id(query, "per_page", "Le nombre de lignes par page");
  return LinePage{
      .page = *page,
      .per_page = std::min(per_page.value_or(kLedgerLinesPerPage), kMaxLedgerLinesPerPage)};
}

// Fills the export file name when a bound of the period is open. With no start and no end, the
// name is "FEC_origine_ce-jour.csv".
std::string file_day(const std::string& day, const char* fallback) {
  return day.empty() ? fallback : day;
}

}  // namespace

void register_routes(http::RouteRegistry& routes, std::shared_ptr<AccountingService> service) {
  routes.get("/api/comptabilite/comptes", [service](Request& request) {
    std::optional<int> classe;
    // Only the upper bound of the class is checked here. Anything above 8 gets a per-field error
    // map and the same text as the summary message.
    if (const auto value = read_query_id(request.query, "classe", "La classe")) {
      if (*value > 8) {
        throw domain::unprocessable(
            Json{{"classe", Json::array({"La classe doit être un chiffre de 1 à 8."})}},
            "La classe doit être un chiffre de 1 à 8.");
      }
      classe = static_cast<int>(*value);
    }
    // The search is trimmed and cut to 100 bytes before the service turns it into a LIKE pattern.
    std::string search = domain::trim(request.query.get("search").value_or(""));
    if (search.size() > 100) search.resize(100);
    Json list = Json::array();
    for (const auto& account : service->accounts(*request.boutique_id, classe, search)) {
      list.push_back(account_to_json(account));
    }
    return Response::json(list);
  });
  routes.post("/api/comptabilite/comptes", [service](Request& request) {
    // A successful creation answers 201 with the stored account and its new id.
    const AccountInput input = read_account_input(request.json());
    const auto account = service->create_account(*request.boutique_id, input);
    return Response::json(
        201, Json{{"message", texts::kAccountCreated}, {"compte", account_to_json(account)}});
  });
  routes.del("/api/comptabilite/comptes/{id}", [service](Request& request) {
    // The service refuses unknown accounts, reference accounts and accounts that carry lines, so
    // this path only reports success.
    service->delete_account(*request.boutique_id, request.id_param("id"));
    return Response::json(Json{{"message", texts::kAccountDeleted}});
  });
  routes.get("/api/comptabilite/journaux", [service](Request&) {
    Json list = Json::array();
    for (const auto& journal : service->journals()) list.push_back(journal_to_json(journal));
    return Response::json(list);
  });
  routes.get("/api/comptabilite/ecritures", [service](Request& request) {
    EntryQuery query;
    query.journal_id = read_query_id(request.query, "journal_id", "Le journal");
    query.period = read_period(request.query);
    query.search = domain::trim(request.query.get("search").value_or(""));
    if (query.search.size() > 100) query.search.resize(100);
    // A missing page number defaults to the first page. Paging itself is computed in the service.
    query.page = read_query_id(request.query, "page", "Le numéro de page").value_or(1);
    return Response::json(entry_page_to_json(service->entries(*request.boutique_id, query)));
  });
  routes.post("/api/comptabilite/ecritures", [service](Request& request) {
    ManualEntry input = read_manual_entry(request.json());
    // The header is used only when the body gave no key, and only if it is 1 to 100 characters
    // long. Any other header value is silently ignored.
    if (const auto header = request.header("Idempotency-Key"); header && !input.cle) {
      if (!header->empty() && header->size() <= 100) input.cle = std::string(*header);
    }
    const RecordedEntry done = service->create_entry(*request.auth, *request.boutique_id, input);
    Json answer{{"message", texts::kEntryCreated}, {"ecriture", entry_to_json(done.entry)}};
    // A resend with a known key answers 200 with `duplicate: true` and the entry stored earlier. A
    // new entry answers 201.
    if (done.duplicate) {
      answer["duplicate"] = true;
      return Response::json(200, answer);
    }
    return Response::json(201, answer);
  });
  routes.get("/api/comptabilite/grand-livre", [service](Request& request) {
    const Period period = read_period(request.query);
    const auto compte_id = read_query_id(request.query, "compte_id", "Le compte");
    const auto page = ledger_page(request.query);
    // The ledger is sent as ready-made JSON text. `page` is passed again so the text matches the
    // paging that was applied.
    return Response::json_text(
        200, general_ledger_to_text(
                 service->general_ledger(*request.boutique_id, period, compte_id, page), page));
  });
  routes.get("/api/comptabilite/balance", [service](Request& request) {
    return Response::json(trial_balance_to_json(
        service->trial_balance(*request.boutique_id, read_period(request.query))));
  });
  routes.get("/api/comptabilite/compte-resultat", [service](Request& request) {
    return Response::json(income_statement_to_json(
        service->income_statement(*request.boutique_id, read_period(request.query))));
  });
  routes.get("/api/comptabilite/bilan", [service](Request& request) {
    return Response::json(balance_sheet_to_json(
        service->balance_sheet(*request.boutique_id, read_period(request.query))));
  });
  // The period bounds feed both the file name and the export. Open bounds become "origine" and
  // "ce-jour" in the name.
  routes.get("/api/comptabilite/export-fec", [service](Request& request) {
    const Period period = read_period(request.query);
    Response response;
    response.headers.set("Content-Type", "text/csv; charset=utf-8");
    response.headers.set("Content-Disposition", "attachment; filename=\"FEC_" +
                                                    file_day(period.debut, "origine") + "_" +
                                                    file_day(period.fin, "ce-jour") + ".csv\"");
    // Each export reflects the books at the time of the request, so the response is not cached.
    response.headers.set("Cache-Control", "no-store");
    response.body = service->export_entries(*request.boutique_id, period);
    return response;
  });
}

namespace {

// Quantities are stored in thousandths, so 2500 becomes 2.5. The purchase cost appears only when
// the caller may see margins.
Json month_to_json(const MonthFigures& m, bool margins) {
  Json row{{"mois_num", m.mois}, {"qtv", static_cast<double>(m.quantite) / 1000}, {"ca", m.ca}};
  if (margins) row["cout_achat"] = m.cout_achat;
  return row;
}

// Without `annee` the current UTC year is used. A year outside 2000 to 2100 is refused with 422.
int year_parameter(const http::QueryParams& query) {
  const auto annee = read_query_id(query, "annee", "L'année");
  if (!annee) return util::current_year_utc();
  if (*annee < 2000 || *annee > 2100) {
    throw domain::unprocessable(Json{{"annee", Json::array({"L'année n'est pas valide."})}},
                                "L'année n'est pas valide.");
  }
  return static_cast<int>(*annee);
}

Json invoices_to_json(const std::vector<InvoiceRow>& rows) {
  Json list = Json::array();
  for (const InvoiceRow& r : rows) {
    list.push_back(Json{{"idFacture", r.id},
                        {"dateVente", r.date_vente},
                        {"nomClient", r.client_nom},
                        {"telClient", r.client_telephone},
                        {"quantite", r.lignes},
                        {"montant", r.montant},
                        {"statut", r.restant > 0 ? "Crédit" : "Payée"}});
  }
  return list;
}

}  // namespace

void register_trade_routes(http::RouteRegistry& routes, std::shared_ptr<TradeViewService> service) {
  routes.get("/api/chiffre", [service](Request& request) {
    TurnoverQuery q;
    q.annee = year_parameter(request.query);
    // Only the upper bound of the month is checked here. A month above 12 is refused.
    if (const auto mois = read_query_id(request.query, "mois", "Le mois")) {
      if (*mois > 12) {
        throw domain::unprocessable(Json{{"mois", Json::array({"Le mois n'est pas valide."})}},
                                    "Le mois n'est pas valide.");
      }
      q.mois = static_cast<int>(*mois);
    }
    const Period period = read_period(request.query);
    // A date range replaces the year and month only when both bounds are given. A single bound is
    // ignored.
    if (!period.debut.empty() && !period.fin.empty()) {
      q.date_debut = period.debut;
      q.date_fin = period.fin;
    }
    const Turnover t = service->turnover(*request.boutique_id, q);
    // Costs and margins are for those allowed to see them.
    const bool margins = request.auth->has(domain::Permission::can_view_margins);
    Json years = Json::array();
    for (const YearRow& y : t.par_annee) {
      years.push_back(Json{{"annee", y.annee}, {"is_active", y.is_active}});
    }
    Json par_mois = Json::array(), global = Json::array();
    for (const MonthFigures& m : t.par_mois) par_mois.push_back(month_to_json(m, margins));
    for (const MonthFigures& m : t.mois_global) global.push_back(month_to_json(m, margins));
    Json stats{{"total_ca", t.total.ca},
               {"total_qtv", static_cast<double>(t.total.quantite) / 1000}};
    if (margins) {
      const std::int64_t benefice = t.total.ca - t.total.cout_achat;
      stats["total_cout_achat"] = t.total.cout_achat;
      stats["total_benefice"] = benefice;
      // Margin rate as a percentage with one decimal, computed in integers with +ca/2 for
      // rounding. For ca 3000 and cost 2000: benefit 1000, (1000000+1500)/3000 = 333, giving 33.3.
      // A turnover of zero gives 0.0.
      stats["taux_marge"] =
          t.total.ca > 0 ? static_cast<double>((benefice * 1000 + t.total.ca / 2) / t.total.ca) / 10
                         : 0.0;
    }
    return Response::json(Json{{"par_annee", std::move(years)},
                               {"annee_actuelle", t.annee_actuelle},
                               {"par_mois", std::move(par_mois)},
                               {"mois_global", std::move(global)},
                               {"annual_stats", std::move(stats)}});
  });
  routes.get("/api/facturations", [service](Request& request) {
    return Response::json(invoices_to_json(service->invoices(*request.boutique_id, std::nullopt)));
  });
  routes.get("/api/facturations/{annee}", [service](Request& request) {
    const std::int64_t annee = request.id_param("annee");
    // A year out of range answers 404 here, unlike the 422 of the `annee` query parameter.
    if (annee < 2000 || annee > 2100) throw domain::not_found("Exercice introuvable.");
    return Response::json(
        invoices_to_json(service->invoices(*request.boutique_id, static_cast<int>(annee))));
  });
}

}  // namespace tobaro::accounting
