/*
 * Converts closing-day data between HTTP JSON and the closings service types. read_closing checks
 * a request body through BodyReader, gathering every field error before finish() so that one
 * answer lists them all. The to_json functions shape the session status, the Ticket Z and the
 * paged report list. Stored billetage text is parsed without exceptions, so an unreadable value
 * comes out as an empty object instead of failing the answer.
 */
#include "modules/closings/encoding.hpp"

#include <fmt/format.h>

#include "http/body_reader.hpp"
#include "util/decimal.hpp"

namespace tobaro::closings {

using http::Json;

namespace {

// Upper bound on the count for a single denomination.
constexpr std::int64_t kMaxCount = 1'000'000'000;

// Accepts an integer, a float holding a whole value (3.0 yes, 2.5 no), or text read by
// parse_whole. Any other JSON type yields no value, which the caller reports as an error.
std::optional<std::int64_t> count_of(const Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (d == static_cast<double>(static_cast<std::int64_t>(d))) return static_cast<std::int64_t>(d);
    return std::nullopt;
  }
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    // Empty text counts as zero.
    if (text.empty()) return 0;
    return util::parse_whole(text);
  }
  return std::nullopt;
}

Json billetage_json(const std::string& stored) {
  // The third argument turns parse errors into a discarded value instead of an exception; that
  // value, or any non-object, becomes an empty object.
  Json counts = Json::parse(stored, nullptr, false);
  return counts.is_object() ? counts : Json::object();
}

}  // namespace

ClosingInput read_closing(const Json& body) {
  http::BodyReader reader(body);
  ClosingInput in;
  // A missing date becomes an empty string; at most ten characters are accepted.
  in.date = reader.text("date", {.label = "La date", .max_length = 10}).value_or("");
  in.fond_de_caisse =
      reader.money("fond_de_caisse", {.label = "Le fond de caisse", .max = 1'000'000'000'000})
          .value_or(0);
  // Unlike fond_de_caisse, the cash total keeps no default, so its absence stays visible to the
  // service.
  in.total_especes_physique = reader.money(
      "total_especes_physique", {.label = "Le total des espèces", .max = 1'000'000'000'000'000});
  in.notes = reader.text("notes_cloture", {.label = "Les notes", .max_length = 2000}).value_or("");
  // A billetage that is present but not an object yields one error, and every denomination is then
  // read as 0.
  const Json* counts = reader.value("billetage");
  if (counts && !counts->is_object()) {
    reader.add_error("billetage", "Le billetage n'est pas valide.");
  }
  // Denominations that are absent or null get 0. An invalid one records an error keyed
  // "billetage.<key>" and, through continue, gets no entry.
  for (const Denomination& d : kDenominations) {
    std::int64_t n = 0;
    if (counts && counts->is_object()) {
      const auto it = counts->find(std::string(d.key));
      if (it != counts->end() && !it->is_null()) {
        const auto value = count_of(*it);
        if (!value || *value < 0 || *value > kMaxCount) {
          reader.add_error(fmt::format("billetage.{}", d.key),
                           "Le nombre de billets ou de pièces doit être un entier positif ou nul.");
          continue;
        }
        n = *value;
      }
    }
    in.billetage[std::string(d.key)] = n;
  }
  // finish() comes after every field so that all the errors collected above reach the caller
  // together.
  reader.finish();
  return in;
}

Json session_to_json(const SessionStatus& s) {
  const DayFigures& f = s.figures;
  // solde_theorique is computed from the figures when the answer is built, not read from storage.
  Json answer{{"date", s.day},
              {"is_closed", s.is_closed},
              {"flux_caisse",
               {{"fond_de_caisse", f.fond_de_caisse},
                {"encaissements_especes", f.encaissements_especes},
                {"recouvrements_especes", f.recouvrements_especes},
                {"decaissements_especes", f.decaissements_especes},
                {"solde_theorique", f.solde_theorique()}}},
              {"autres_modes",
               {{"orange_money", f.orange_money},
                {"moov_money", f.moov_money},
                {"wave", f.wave},
                {"carte", f.carte},
                {"recouvrements_mobile_money", f.recouvrements_mobile_money},
                {"recouvrements_banque", f.recouvrements_banque},
                {"ventes_credit", f.ventes_credit}}},
              {"synthese_financiere",
               {{"ventes_net", f.ventes_net},
                {"nombre_ventes", f.nombre_ventes},
                {"total_depenses", f.total_depenses},
                {"nombre_depenses", f.nombre_depenses},
                {"cout_marchandises", f.cout_marchandises},
                {"benefice_net", f.benefice_net}}}};
  // cloture_info appears only once the day has a closing row.
  if (s.closing) {
    const ClosingRow& k = *s.closing;
    answer["cloture_info"] = {{"id", k.rapport_id},
                              {"billetage", billetage_json(k.billetage)},
                              {"notes_cloture", k.notes},
                              {"cloture_par", k.cloture_par},
                              {"created_at", k.created_at},
                              {"ecart_caisse", k.ecart_caisse},
                              {"total_especes_physique", k.total_especes_physique},
                              {"numero_ticket_z", k.numero_ticket_z}};
  }
  return answer;
}

Json ticket_to_json(const TicketZ& t) {
  const DayFigures& f = t.figures;
  const ClosingRow& k = t.closing;
  // An empty closer name is shown as "Administrateur".
  const std::string par = k.cloture_par.empty() ? "Administrateur" : k.cloture_par;
  // Fund, theoretical balance, counted cash and gap come from the stored closing row k; sales and
  // expense totals come from the figures f.
  return Json{
      {"boutique",
       {{"nom", t.shop.nom}, {"adresse", t.shop.adresse}, {"telephone", t.shop.telephone}}},
      {"report_id", k.rapport_id},
      {"numero_ticket_z", k.numero_ticket_z},
      {"date", k.jour},
      {"heure_cloture", t.heure_cloture},
      {"cloture_par", par},
      // flat fields
      {"fond_de_caisse", k.fond_de_caisse},
      {"ventes_especes", f.encaissements_especes},
      {"recouvrements_especes", f.recouvrements_especes},
      {"depenses_especes", f.decaissements_especes},
      {"solde_theorique", k.solde_theorique},
      {"especes_physique", k.total_especes_physique},
      {"ecart_caisse", k.ecart_caisse},
      {"mobile_money", f.mobile_money()},
      {"carte_bancaire", f.carte_bancaire()},
      {"ventes_credit", f.ventes_credit},
      {"total_ventes_net", f.ventes_net},
      {"total_depenses", f.total_depenses},
      {"benefice_net", f.benefice_net},
      {"nombre_ventes", f.nombre_ventes},
      {"notes", k.notes},
      {"billetage", billetage_json(k.billetage)},
      // nested fields
      {"ventes",
       {{"nombre", f.nombre_ventes},
        {"total_global", f.ventes_net},
        {"total_especes", f.encaissements_especes},
        {"total_mobile_money", f.mobile_money()},
        {"total_credit", f.ventes_credit},
        {"total_recouvrement", f.total_recouvrements()}}},
      {"depenses", {{"total", f.total_depenses}, {"total_especes", f.decaissements_especes}}},
      {"caisse",
       {{"fond_de_caisse", k.fond_de_caisse},
        {"solde_theorique", k.solde_theorique},
        {"solde_physique", k.total_especes_physique},
        {"ecart", k.ecart_caisse}}}};
}

Json report_to_json(const ReportRow& r) {
  // A report counts as closed exactly when it has a counted cash total.
  const bool closed = r.total_especes_physique.has_value();
  return Json{{"id", r.id},
              {"date", r.jour},
              {"boutique_id", r.boutique_id},
              {"boutique", {{"nom", r.boutique_nom}, {"devise", r.devise}}},
              {"total_ventes", r.total_ventes},
              {"total_depenses", r.total_depenses},
              {"benefice_net", r.benefice_net},
              {"statut_cloture", closed ? "cloture" : "ouvert"},
              {"total_especes_physique", closed ? Json(*r.total_especes_physique) : Json(nullptr)},
              {"ecart_caisse", r.ecart_caisse ? Json(*r.ecart_caisse) : Json(nullptr)},
              {"nombre_ventes", r.nombre_ventes},
              {"nombre_depenses", r.nombre_depenses},
              {"sent_at", r.sent_at ? Json(*r.sent_at) : Json(nullptr)}};
}

Json reports_to_json(const ReportPage& page, std::int64_t current, std::int64_t per_page) {
  Json data = Json::array();
  for (const ReportRow& r : page.rows) data.push_back(report_to_json(r));
  // Ceiling division with at least one page. Example: 45 rows at 20 per page gives (45 + 19) / 20
  // = 3; 0 rows gives 1.
  const std::int64_t last = std::max<std::int64_t>(1, (page.total + per_page - 1) / per_page);
  return Json{{"data", std::move(data)},
              {"current_page", current},
              {"last_page", last},
              {"per_page", per_page},
              {"total", page.total}};
}

}  // namespace tobaro::closings
