/*
 * Turns request bodies and query strings into the accounting inputs, and the module's results into
 * JSON answers. Body readers go through http::BodyReader, reading every field before calling
 * finish(). The lines of a manual entry each get their own reader under a "lignes.<index>."
 * prefix. Query readers check values themselves and throw domain::unprocessable with the errors
 * keyed by parameter. The answer writers build Json values field by field, except the general
 * ledger, which is streamed as text through http::JsonWriter.
 */
#include "modules/accounting/encoding.hpp"

#include <fmt/format.h>

#include <charconv>

#include "domain/refusal.hpp"
#include "http/body_reader.hpp"
#include "http/json_writer.hpp"
#include "modules/ledger/posting.hpp"
#include "util/time.hpp"

namespace tobaro::accounting {

using http::Json;

AccountInput read_account_input(const Json& body) {
  http::BodyReader reader(body);
  AccountInput input;
  // When the reader yields nothing, value_or fills the field with an empty string or 0, so the
  // returned struct is always complete. accept_number lets a number sent as a JSON number be read
  // as text.
  input.numero = reader
                     .text("numero", {.label = "Le numéro de compte",
                                      .required = true,
                                      .max_length = 12,
                                      .accept_number = true})
                     .value_or("");
  input.libelle =
      reader.text("libelle", {.label = "L'intitulé du compte", .required = true}).value_or("");
  // With accept_text, a class sent as text such as "6" is read too. The cast narrows to int, which
  // a value between min 1 and max 8 fits.
  input.classe = static_cast<int>(reader
                                      .integer("classe", {.label = "La classe",
                                                          .required = true,
                                                          .min = 1,
                                                          .max = 8,
                                                          .accept_text = true,
                                                          .message = "La classe doit être un "
                                                                     "chiffre de 1 à 8."})
                                      .value_or(0));
  input.type = reader.text("type", {.label = "Le type de compte", .required = true}).value_or("");
  input.sens_normal =
      reader.text("sens_normal", {.label = "Le sens normal", .required = true}).value_or("");
  reader.finish();
  return input;
}

ManualEntry read_manual_entry(const Json& body) {
  http::BodyReader reader(body);
  ManualEntry input;
  input.journal_code =
      reader.text("journal_code", {.label = "Le journal", .required = true, .max_length = 10})
          .value_or("");
  input.date_ecriture =
      reader
          .text("date_ecriture",
                {.label = "La date de l'écriture", .required = true, .max_length = 10})
          .value_or("");
  input.libelle =
      reader.text("libelle", {.label = "Le libellé de l'écriture", .required = true}).value_or("");
  // The lines are first checked as a whole. If they are missing, not an array, or longer than
  // ledger::kMaxLines, one error is recorded on "lignes" and no line is read.
  const Json* lines = reader.value("lignes");
  if (!lines || !lines->is_array()) {
    reader.add_error("lignes", "Les lignes de l'écriture sont obligatoires.");
  } else if (lines->size() > ledger::kMaxLines) {
    reader.add_error("lignes",
                     fmt::format("Une écriture comporte au plus {} lignes.", ledger::kMaxLines));
  } else {
    for (std::size_t i = 0; i < lines->size(); ++i) {
      const Json& item = (*lines)[i];
      // Field keys count from 0 and messages from 1: the third line reports under lignes.2.debit
      // with the text "Ligne 3".
      const std::string prefix = fmt::format("lignes.{}.", i);
      // An item that is not an object gets its error on compte_id of that index and is skipped, so
      // input.lignes can hold fewer lines than were sent.
      if (!item.is_object()) {
        reader.add_error(prefix + "compte_id", fmt::format("Ligne {} : ligne invalide.", i + 1));
        continue;
      }
      // The line reader is given the parent reader and the prefix, which tie the fields it reads
      // to the lignes.<index>. keys.
      http::BodyReader line(item, reader, prefix);
      ManualLine entry;
      entry.compte_id =
          line.integer("compte_id", {.label = "Le compte",
                                     .accept_text = true,
                                     .message = fmt::format("Ligne {} : compte invalide.", i + 1)})
              .value_or(0);
      // Debit and credit share the bound ledger::kMaxLineAmount and the message format. A side
      // that is not sent reads as 0.
      const auto amount = [&](const char* field, const char* side) {
        return line
            .money(field, {.label = side,
                           .max = ledger::kMaxLineAmount,
                           .message = fmt::format("Ligne {} : le {} doit être un montant entier "
                                                  "positif d'au plus {} FCFA.",
                                                  i + 1, side, ledger::kMaxLineAmount)})
            .value_or(0);
      };
      entry.debit = amount("debit", "débit");
      entry.credit = amount("credit", "crédit");
      entry.libelle = line.text("libelle", {.label = "Le libellé de la ligne"}).value_or("");
      input.lignes.push_back(std::move(entry));
    }
  }
  // The idempotency key is optional, and an empty key is treated like a missing one, leaving
  // input.cle unset.
  if (const auto key = reader.text("idempotency_key", {.label = "La clé", .max_length = 100})) {
    if (!key->empty()) input.cle = *key;
  }
  reader.finish();
  return input;
}

// A day that is absent or empty leaves its bound empty. A sent day must be exactly 10 characters
// long and pass util::valid_day_year.
Period read_period(const http::QueryParams& query) {
  Period period;
  Json errors = Json::object();
  const auto day = [&](const char* key, std::string& out) {
    const auto value = query.get(key);
    if (!value || value->empty()) return;
    if (value->size() != 10 || !util::valid_day_year(*value)) {
      errors[key].push_back("La date doit être une date valide (AAAA-MM-JJ).");
      return;
    }
    out = std::string(*value);
  };
  day("date_debut", period.debut);
  day("date_fin", period.fin);
  // The order is compared only when both days are present and valid. Plain string comparison is
  // enough because both have the fixed AAAA-MM-JJ form.
  if (errors.empty() && !period.debut.empty() && !period.fin.empty() && period.debut > period.fin) {
    errors["date_fin"].push_back("La date de fin ne peut pas précéder la date de début.");
  }
  if (!errors.empty()) {
    // The message of the exception is the first error under the first key of the errors object.
    throw domain::unprocessable(errors, errors.begin()->front().get<std::string>());
  }
  return period;
}

std::optional<std::int64_t> read_query_id(const http::QueryParams& query, std::string_view key,
                                          std::string_view label) {
  const auto value = query.get(key);
  if (!value || value->empty()) return std::nullopt;
  std::int64_t number = 0;
  // from_chars must consume the whole text and give a positive value. "12" gives 12, while "12a",
  // "0", "-3", "+3" or a number beyond the int64 range all raise a 422 keyed by the query key.
  const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), number);
  if (ec != std::errc() || end != value->data() + value->size() || number <= 0) {
    const std::string text = fmt::format("{} n'est pas valide.", label);
    throw domain::unprocessable(Json{{std::string(key), Json::array({text})}}, text);
  }
  return number;
}

Json account_to_json(const ledger::Account& a) {
  return Json{{"id", a.id},
              {"numero", a.numero},
              {"libelle", a.libelle},
              {"classe", a.classe},
              {"type", a.type},
              {"sens_normal", a.sens_normal},
              {"is_system", a.is_system}};
}

Json journal_to_json(const ledger::Journal& j) {
  return Json{{"id", j.id}, {"code", j.code}, {"libelle", j.libelle}};
}

// For each line, the account id is written both flat and inside a nested compte object; the
// journal is nested the same way. A missing source_type is written as JSON null.
Json entry_to_json(const ListedEntry& e) {
  Json lignes = Json::array();
  for (const ListedLine& l : e.lignes) {
    lignes.push_back(
        Json{{"compte_id", l.compte_id},
             {"compte",
              {{"id", l.compte_id}, {"numero", l.compte_numero}, {"libelle", l.compte_libelle}}},
             {"libelle", l.libelle},
             {"debit", l.debit},
             {"credit", l.credit}});
  }
  return Json{
      {"id", e.id},
      {"numero_piece", e.numero_piece},
      {"libelle", e.libelle},
      {"date_ecriture", e.date_ecriture},
      {"journal_id", e.journal_id},
      {"journal", {{"id", e.journal_id}, {"code", e.journal_code}, {"libelle", e.journal_libelle}}},
      {"source_type", e.source_type ? Json(*e.source_type) : Json(nullptr)},
      {"created_at", e.created_at},
      {"lignes", std::move(lignes)}};
}

Json entry_page_to_json(const EntryPage& page) {
  Json data = Json::array();
  for (const ListedEntry& e : page.data) data.push_back(entry_to_json(e));
  return Json{{"data", std::move(data)},
              {"current_page", page.current_page},
              {"last_page", page.last_page},
              {"per_page", page.per_page},
              {"total", page.total}};
}

// JSON text is written straight into the string rather than built as a Json tree. The reserve
// allows 160 bytes per line plus 256.
std::string general_ledger_to_text(const GeneralLedger& ledger, std::optional<LinePage> page) {
  std::string out;
  out.reserve(256 + ledger.total_lines * 160);
  http::JsonWriter w(out);
  // Without a page the result is a bare array. With one, the array sits under "data" and the pager
  // fields follow it inside the same object.
  if (page) {
    w.begin_object();
    w.key("data");
  }
  w.begin_array();
  for (const LedgerAccount& a : ledger.comptes) {
    w.begin_object();
    w.key("compte");
    w.begin_object();
    w.member("id", a.compte_id);
    w.member("numero", a.numero);
    w.member("libelle", a.libelle);
    w.end_object();
    w.member("solde_initial", a.solde_initial);
    w.member("total_debit", a.total_debit);
    w.member("total_credit", a.total_credit);
    w.member("solde_final", a.solde_final);
    w.key("mouvements");
    w.begin_array();
    for (const LedgerMovement& m : a.mouvements) {
      w.begin_object();
      w.member("date", m.date);
      w.member("numero_piece", m.numero_piece);
      w.member("journal", m.journal);
      w.member("libelle", m.libelle);
      w.member("debit", m.debit);
      w.member("credit", m.credit);
      w.member("solde_progressif", m.solde_progressif);
      w.end_object();
    }
    w.end_array();
    w.end_object();
  }
  w.end_array();
  if (page) {
    // last_page rounds up and is at least 1: 45 lines at 20 per page give (45 + 19) / 20 = 3, and
    // 0 lines give 1. per_page is a divisor here, so it cannot be 0.
    const std::int64_t last =
        std::max<std::int64_t>(1, (ledger.total_lines + page->per_page - 1) / page->per_page);
    w.member("current_page", page->page);
    w.member("last_page", last);
    w.member("per_page", page->per_page);
    w.member("total", ledger.total_lines);
    w.end_object();
  }
  return out;
}

Json trial_balance_to_json(const TrialBalance& t) {
  Json comptes = Json::array();
  for (const TrialRow& r : t.comptes) {
    comptes.push_back(Json{{"numero", r.numero},
                           {"libelle", r.libelle},
                           {"classe", r.classe},
                           {"report_debiteur", r.report_debiteur},
                           {"report_crediteur", r.report_crediteur},
                           {"total_debit", r.total_debit},
                           {"total_credit", r.total_credit},
                           {"solde_debiteur", r.solde_debiteur},
                           {"solde_crediteur", r.solde_crediteur}});
  }
  return Json{{"comptes", std::move(comptes)},
              {"totaux",
               {{"total_report_debiteur", t.total_report_debiteur},
                {"total_report_crediteur", t.total_report_crediteur},
                {"total_debit", t.total_debit},
                {"total_credit", t.total_credit},
                {"total_solde_debiteur", t.total_solde_debiteur},
                {"total_solde_crediteur", t.total_solde_crediteur},
                {"is_equilibree", t.is_equilibree}}}};
}

namespace {

// The amount is written under the key named by field: "montant" for the income statement, "net"
// for the balance sheet.
Json amount_lines(const std::vector<AmountLine>& lines, const char* field) {
  Json list = Json::array();
  for (const AmountLine& l : lines) {
    list.push_back(Json{{"numero", l.numero}, {"libelle", l.libelle}, {field, l.montant}});
  }
  return list;
}

}  // namespace

Json income_statement_to_json(const IncomeStatement& s) {
  Json soldes = Json::array();
  for (const Balance& b : s.soldes) {
    soldes.push_back(Json{{"code", b.code}, {"libelle", b.libelle}, {"montant", b.montant}});
  }
  return Json{{"produits", amount_lines(s.produits, "montant")},
              {"charges", amount_lines(s.charges, "montant")},
              {"total_produits", s.total_produits},
              {"total_charges", s.total_charges},
              {"resultat_net", s.resultat_net},
              {"statut_resultat", s.statut_resultat},
              {"soldes", std::move(soldes)}};
}

// The first, second and third groups of each side are mapped to named sections. An empty arrete_au
// is written as null.
Json balance_sheet_to_json(const BalanceSheet& b) {
  return Json{{"actif",
               {{"immobilise", amount_lines(b.actif.first, "net")},
                {"circulant", amount_lines(b.actif.second, "net")},
                {"tresorerie", amount_lines(b.actif.third, "net")},
                {"total_immobilise", b.actif.total_first},
                {"total_circulant", b.actif.total_second},
                {"total_tresorerie", b.actif.total_third},
                {"total", b.actif.total}}},
              {"passif",
               {{"capitaux", amount_lines(b.passif.first, "net")},
                {"circulant", amount_lines(b.passif.second, "net")},
                {"tresorerie", amount_lines(b.passif.third, "net")},
                {"total_capitaux", b.passif.total_first},
                {"total_circulant", b.passif.total_second},
                {"total_tresorerie", b.passif.total_third},
                {"total", b.passif.total}}},
              {"resultat_net", b.resultat_net},
              {"arrete_au", b.arrete_au.empty() ? Json(nullptr) : Json(b.arrete_au)},
              {"equilibre", b.equilibre}};
}

}  // namespace tobaro::accounting
