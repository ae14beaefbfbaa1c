/*
 * Turns the JSON body of a PDF request into a named PdfFile for one shop. generate reads the type
 * and checks any shop id in the body against the scoped one. It then tries, in order, the invoice,
 * the sale statements (quote, delivery note, credit receipt) and the books reports; each fetches
 * its data from its service and hands it to the renderer. Types listed as later get a
 * not-yet-available refusal, and anything else an unknown-type refusal. statement_of shapes a
 * credit file into the statement the renderer draws.
 */
#include "modules/documents/service.hpp"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

#include "domain/refusal.hpp"
#include "modules/documents/accounting_reports.hpp"
#include "modules/documents/invoice_layout.hpp"
#include "util/decimal.hpp"
#include "util/time.hpp"
#include "util/zone_time.hpp"

namespace tobaro::documents {
namespace {

// Documents the interface asks for that are not drawn yet.
constexpr std::array<std::string_view, 6> kLaterTypes{
    "inventaire", "journal", "grand_livre", "balance", "compte_resultat", "bilan"};

// A day parameter of a statement request: "YYYY-MM-DD", else refused; empty when absent.
std::string day_parameter(const domain::Json& request, const char* key) {
  if (!request.is_object()) return "";
  const auto it = request.find(key);
  if (it == request.end() || it->is_null()) return "";
  if (!it->is_string()) throw domain::Refusal(422, "La date de la période n'est pas valide.");
  const std::string& text = it->get_ref<const std::string&>();
  if (text.empty()) return "";
  // The fixed length matters beyond validity: books_document compares the two days as text, which
  // orders correctly only for day strings of equal length.
  if (text.size() != 10 || !util::valid_day_year(text)) {
    throw domain::Refusal(422, "La date de la période n'est pas valide.");
  }
  return text;
}

inline constexpr std::string_view kDocumentNotFound = "Document introuvable.";

// Only these three types reach the credit path; any other text gives none, so generate moves on.
std::optional<StatementKind> statement_kind(std::string_view type) {
  if (type == "recu_credit") return StatementKind::recu_credit;
  if (type == "proforma") return StatementKind::proforma;
  if (type == "bordereau") return StatementKind::bordereau;
  return std::nullopt;
}

// recu_credit breaks out to the shared return, which also covers any value outside the three
// cases.
std::string_view file_prefix(StatementKind kind) {
  switch (kind) {
    case StatementKind::proforma:
      return "proforma_";
    case StatementKind::bordereau:
      return "bordereau_livraison_";
    case StatementKind::recu_credit:
      break;
  }
  return "recu_credit_";
}

// An id as the interface sends it: a whole number, or its text. None for anything else.
std::optional<std::int64_t> whole_number(const domain::Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // An unsigned value above INT64_MAX is refused rather than wrapped.
    if (number > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_string()) return util::parse_whole(value.get_ref<const std::string&>());
  // A float counts only when it is whole and within ±9e15, where the cast to int64 is defined and
  // exact: 42.0 gives 42, and 42.5 gives none.
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (number >= -9e15 && number <= 9e15 &&
        number == static_cast<double>(static_cast<std::int64_t>(number))) {
      return static_cast<std::int64_t>(number);
    }
  }
  return std::nullopt;
}

// Keeps only characters std::isalnum accepts, plus '-' and '_', so 'A/B "1"' becomes 'AB1'. The
// result is later placed between quotes in the Content-Disposition header.
std::string safe_filename(std::string_view name) {
  std::string out;
  for (char ch : name) {
    if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_') out += ch;
  }
  return out;
}

}  // namespace

PdfFile DocumentService::generate(std::int64_t boutique_id, const domain::Json& request) {
  // Answers null when the body is not an object or lacks the field, so every later lookup copes
  // with any JSON.
  const auto field = [&](std::string_view name) -> const domain::Json* {
    if (!request.is_object()) return nullptr;
    const auto it = request.find(name);
    return it == request.end() ? nullptr : &*it;
  };
  const domain::Json* type = field("type");
  if (!type || !type->is_string()) throw domain::Refusal(422, std::string(texts::kUnknownType));
  const std::string& kind = type->get_ref<const std::string&>();
  const std::string_view kind_text = kind;

  // A shop named in the body must be the one the request is scoped to.
  if (const domain::Json* shop = field("boutique_id"); shop && !shop->is_null()) {
    const auto named = whole_number(*shop);
    if (!named || *named != boutique_id) throw domain::forbidden(texts::kForeignShop);
  }

  if (kind == "facture") {
    const domain::Json* id = field("id");
    const auto vente_id = id ? whole_number(*id) : std::nullopt;
    // A missing, unreadable, zero or negative id reads as a missing invoice, not as a bad request.
    if (!vente_id || *vente_id <= 0) throw domain::not_found(invoices::texts::kInvoiceNotFound);
    const invoices::InvoiceData data = invoices_->find(boutique_id, *vente_id);
    return PdfFile{"Facture_" + safe_filename(invoice_number_of(data)) + ".pdf",
                   renderer_->invoice(data)};
  }
  // Taken only when the credits service is set. Without it, these types fall through, match
  // neither the books types nor the later list, and end as unknown types.
  if (const auto kind = statement_kind(kind_text); kind && credits_) {
    const domain::Json* id = field("id");
    const auto vente_id = id ? whole_number(*id) : std::nullopt;
    if (!vente_id || *vente_id <= 0) throw domain::not_found(kDocumentNotFound);
    credits::CreditFile file;
    try {
      file = credits_->file(boutique_id, *vente_id);
    } catch (const domain::Refusal& refusal) {
      // A 404 from the credits side is reworded as a missing document; other refusals pass through
      // unchanged.
      if (refusal.status() == 404) throw domain::not_found(kDocumentNotFound);
      throw;
    }
    const SaleStatement statement = statement_of(file, *kind, util::unix_now());
    return PdfFile{std::string(file_prefix(*kind)) + std::to_string(*vente_id) + ".pdf",
                   renderer_->statement(statement)};
  }
  // books_document answers none for types outside the books, or when there is no books service. In
  // that second case every books type is in kLaterTypes, so it is refused as not yet available.
  if (auto file = books_document(boutique_id, kind_text, request)) return std::move(*file);
  for (std::string_view later : kLaterTypes) {
    if (kind == later) throw domain::Refusal(422, std::string(texts::kNotYetAvailable));
  }
  throw domain::Refusal(422, std::string(texts::kUnknownType));
}

std::optional<PdfFile> DocumentService::books_document(std::int64_t boutique_id,
                                                       std::string_view kind,
                                                       const domain::Json& request) {
  if (!books_) return std::nullopt;
  if (kind != "journal" && kind != "grand_livre" && kind != "balance" &&
      kind != "compte_resultat" && kind != "bilan") {
    return std::nullopt;
  }
  // An absent, null or empty-text id means no filter. Anything else must be a positive whole
  // number, or the request is refused with 422.
  const auto id_parameter = [&](const char* key) -> std::optional<std::int64_t> {
    if (!request.is_object()) return std::nullopt;
    const auto it = request.find(key);
    if (it == request.end() || it->is_null() ||
        (it->is_string() && it->get<std::string>().empty())) {
      return std::nullopt;
    }
    const auto number = whole_number(*it);
    if (!number || *number <= 0) throw domain::Refusal(422, "Paramètre du document invalide.");
    return number;
  };
  ReportHeading h;
  h.period =
      accounting::Period{day_parameter(request, "start_date"), day_parameter(request, "end_date")};
  // An open bound on either side skips the order check.
  if (!h.period.debut.empty() && !h.period.fin.empty() && h.period.debut > h.period.fin) {
    throw domain::Refusal(422, "La date de fin ne peut pas précéder la date de début.");
  }
  const auto [nom, zone] = books_->shop_heading(boutique_id);
  h.boutique_nom = nom;
  const std::int64_t now = util::unix_now();
  const auto offset = util::zone_offset(zone, now).value_or(0);
  const std::string today = util::local_day(now, zone);
  // Seconds since local midnight, kept in 0..86399 even when now + offset is negative: -3600 %
  // 86400 = -3600, then +86400 gives 82800, i.e. 23:00. Likewise 45296 formats as 12:34.
  const std::int64_t seconds = (((now + offset) % 86400) + 86400) % 86400;
  // local_day's result is read by position as YYYY-MM-DD and rewritten as DD/MM/YYYY. The year
  // taken from it also names the file.
  h.aujourd_hui =
      fmt::format("{}/{}/{}", today.substr(8, 2), today.substr(5, 2), today.substr(0, 4));
  h.edite_le = fmt::format("{} {:02}:{:02}", h.aujourd_hui, seconds / 3600, seconds / 60 % 60);
  h.annee = std::stoi(today.substr(0, 4));
  const std::string year = std::to_string(h.annee);
  if (kind == "journal") {
    accounting::EntryQuery query;
    query.period = h.period;
    query.journal_id = id_parameter("journal_id");
    if (request.is_object() && request.contains("search") && request["search"].is_string()) {
      // The search text is cut to its first 100 bytes.
      query.search = request["search"].get<std::string>().substr(0, 100);
    }
    return PdfFile{"journal-" + year + ".pdf",
                   renderer_->report(journal_report(h, books_->journal(boutique_id, query)))};
  }
  if (kind == "grand_livre") {
    const auto ledger =
        books_->general_ledger(boutique_id, h.period, id_parameter("compte_id"), std::nullopt);
    return PdfFile{"grand-livre-" + year + ".pdf", renderer_->report(ledger_report(h, ledger))};
  }
  if (kind == "balance") {
    return PdfFile{
        "balance-" + year + ".pdf",
        renderer_->report(trial_balance_report(h, books_->trial_balance(boutique_id, h.period)))};
  }
  if (kind == "compte_resultat") {
    return PdfFile{"compte-resultat-" + year + ".pdf",
                   renderer_->report(income_statement_report(
                       h, books_->income_statement(boutique_id, h.period)))};
  }
  // The earlier checks leave only bilan here.
  return PdfFile{"bilan-" + year + ".pdf", renderer_->report(balance_sheet_report(
                                               h, books_->balance_sheet(boutique_id, h.period)))};
}

SaleStatement statement_of(const credits::CreditFile& file, StatementKind kind, std::int64_t now) {
  const credits::SaleHead& v = file.vente;
  const bool proforma = v.statut == "proforma";
  // Each kind fits only some sales. A quote needs status proforma; a delivery note needs any
  // status other than proforma or annulee; a credit receipt needs a non-quote sale paid on credit.
  // A mismatch is reported as a missing document, just like an unknown id.
  const bool fits = kind == StatementKind::proforma    ? proforma
                    : kind == StatementKind::bordereau ? !proforma && v.statut != "annulee"
                                                       : !proforma && v.type_paiement == "credit";
  if (!fits) throw domain::not_found(kDocumentNotFound);
  SaleStatement s;
  s.kind = kind;
  s.vente_id = v.id;
  s.date_vente = v.date_vente;
  // The shop's clock: the foot line reads as the shopkeeper's own time.
  const auto offset = util::zone_offset(file.boutique.time_zone, now).value_or(0);
  const std::int64_t local = now + offset;
  const std::string day = util::local_day(now, file.boutique.time_zone);
  // Same midnight arithmetic as in books_document, so the edition line reads DD/MM/YYYY HH:MM in
  // the shop's time zone.
  const std::int64_t seconds = ((local % 86400) + 86400) % 86400;
  s.edite_le = fmt::format("{}/{}/{} {:02}:{:02}", day.substr(8, 2), day.substr(5, 2),
                           day.substr(0, 4), seconds / 3600, seconds / 60 % 60);
  s.annee_edition = std::stoi(day.substr(0, 4));
  const credits::ShopBlock& b = file.boutique;
  s.boutique_nom = b.nom;
  s.boutique_description = b.description;
  s.boutique_adresse = b.adresse;
  s.boutique_telephone = b.telephone;
  s.boutique_email = b.email;
  s.nif = b.nif;
  s.rccm = b.rccm;
  s.couleur_principale = b.couleur_principale;
  s.couleur_secondaire = b.couleur_secondaire;
  s.client_nom = v.client_nom;
  s.client_telephone = v.client_telephone;
  s.client_adresse = v.client_adresse;
  s.caissier = v.caissier;
  s.type_paiement = v.type_paiement;
  // A sale without a payment method prints an empty one.
  s.moyen_paiement = v.moyen_paiement.value_or("");
  s.montant_total = v.montant_total;
  s.montant_avance = v.montant_avance;
  // A quote owes nothing yet; what it asks is its total.
  s.montant_restant = proforma ? v.montant_total : v.montant_restant;
  s.remise = v.remise;
  for (const credits::SaleLineRow& l : file.lignes) {
    // A line without its own reference shows its product id instead, e.g. '#17'.
    s.lignes.push_back(StatementLine{
        .nom = l.nom,
        .reference = "#" + (l.reference.empty() ? std::to_string(l.produit_id) : l.reference),
        .quantite = l.quantite,
        .prix_unitaire = l.prix_unitaire,
        .montant = l.montant_total});
  }
  for (const credits::PaymentRow& p : file.paiements) {
    s.paiements.push_back(StatementPayment{
        .date = p.date_paiement, .mode = p.mode_paiement, .notes = p.notes, .montant = p.montant});
  }
  return s;
}

}  // namespace tobaro::documents
