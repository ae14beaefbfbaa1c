/*
 * Reads an expense from a request body through `http::BodyReader`, which collects errors per field
 * with French labels, and calls `finish` once every field is read. It also turns expense rows, a
 * page of rows with its pagination counts, and the yearly dashboard into JSON objects with fixed
 * keys.
 */
#include "modules/expenses/encoding.hpp"

#include "http/body_reader.hpp"
#include "util/decimal.hpp"

namespace tobaro::expenses {

using http::Json;

ExpenseInput read_expense(const Json& body) {
  http::BodyReader reader(body);
  ExpenseInput in;
  in.type = reader.text("type", {.label = "Le type de dépense", .required = true}).value_or("");
  in.montant =
      reader
          .money("montant", {.label = "Le montant", .required = true, .max = 1'000'000'000'000'000})
          .value_or(0);
  in.mode_paiement =
      reader.text("mode_paiement", {.label = "Le mode de règlement"}).value_or("especes");
  // `value_or` only covers a missing field; an explicitly empty mode is also replaced by
  // "especes".
  if (in.mode_paiement.empty()) in.mode_paiement = "especes";
  in.beneficiaire = reader.text("beneficiaire", {.label = "Le bénéficiaire"}).value_or("");
  in.reference_piece =
      reader.text("reference_piece", {.label = "La référence de la pièce"}).value_or("");
  in.description = reader.text("description", {.label = "La description"}).value_or("");
  in.date = reader.text("date", {.label = "La date", .max_length = 10}).value_or("");
  // Forms keep the shop id as text or number.
  if (const Json* shop = reader.value("boutique_id")) {
    if (shop->is_number_integer()) {
      in.boutique_id = shop->get<std::int64_t>();
    } else if (shop->is_string() && !shop->get<std::string>().empty()) {
      in.boutique_id = util::parse_whole(shop->get<std::string>()).value_or(-1);
    } else if (!shop->is_string()) {
      reader.add_error("boutique_id", "La boutique n'est pas valide.");
    }
  }
  // Kept optional: an absent key stays empty instead of getting a default.
  in.cle = reader.text("idempotency_key", {.label = "La clé", .max_length = 100});
  reader.finish();
  return in;
}

Json expense_to_json(const ExpenseRow& e) {
  return Json{{"id", e.id},
              {"type", e.type},
              {"montant", e.montant},
              {"mode_paiement", e.mode_paiement},
              {"beneficiaire", e.beneficiaire},
              {"reference_piece", e.reference_piece},
              {"description", e.description},
              {"date", e.date},
              {"boutique_id", e.boutique_id}};
}

Json page_to_json(const ExpensePage& page, std::int64_t current, std::int64_t per_page) {
  Json data = Json::array();
  for (const ExpenseRow& e : page.rows) data.push_back(expense_to_json(e));
  // Ceiling division with a minimum of one page: a total of 45 with 20 per page gives 3, and a
  // total of 0 gives 1. `per_page` must be positive.
  const std::int64_t last = std::max<std::int64_t>(1, (page.total + per_page - 1) / per_page);
  return Json{{"data", std::move(data)},
              {"current_page", current},
              {"last_page", last},
              {"per_page", per_page},
              {"total", page.total}};
}

Json dashboard_to_json(const ExpenseDashboard& d) {
  Json monthly = Json::array();
  for (const MonthTotal& m : d.monthly) monthly.push_back({{"month", m.month}, {"total", m.total}});
  Json types = Json::array();
  for (const TypeTotal& t : d.by_type) types.push_back({{"type", t.type}, {"total", t.total}});
  return Json{{"total_year", d.total_year},
              {"monthly_evolution", std::move(monthly)},
              {"breakdown_by_type", std::move(types)}};
}

}  // namespace tobaro::expenses
