/*
 * Answers a document request from a JSON body scoped to one shop. The type field is read first,
 * then any shop named in the body is checked against the scoped shop, then the type picks the
 * document. Only an invoice is drawn, through the invoice source and the renderer; the other
 * listed types and any unknown type are refused with 422.
 */
#include "modules/documents/document_service.hpp"

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

#include "domain/refusal.hpp"
#include "modules/documents/invoice_layout.hpp"
#include "util/decimal.hpp"

namespace tobaro::documents {
namespace {

// Documents the interface asks for that are not drawn yet.
constexpr std::array<std::string_view, 9> kLaterTypes{
    "proforma",    "bordereau", "recu_credit",     "inventaire", "journal",
    "grand_livre", "balance",   "compte_resultat", "bilan"};

// An id as the interface sends it: a whole number, or its text. None for anything else.
std::optional<std::int64_t> whole_number(const domain::Json& value) {
  // Unsigned values above INT64_MAX are refused rather than wrapped, and text goes to
  // util::parse_whole. A float counts only when it is whole and within ±9e15, so 42.0 gives 42 and
  // 42.5 gives none.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_string()) return util::parse_whole(value.get_ref<const std::string&>());
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (number >= -9e15 && number <= 9e15 &&
        number == static_cast<double>(static_cast<std::int64_t>(number))) {
      return static_cast<std::int64_t>(number);
    }
  }
  return std::nullopt;
}

// Keeps only the characters std::isalnum accepts, plus '-' and '_': "FAC-2025-00042" stays as is,
// "FAC/2025" becomes "FAC2025".
std::string safe_filename(std::string_view name) {
  std::string out;
  for (char ch : name) {
    if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_') out += ch;
  }
  return out;
}

}  // namespace

PdfFile DocumentService::generate(std::int64_t boutique_id, const domain::Json& request) {
  const auto field = [&](std::string_view name) -> const domain::Json* {
    // A body that is not an object reads as having no fields, so it fails on the type check.
    if (!request.is_object()) return nullptr;
    const auto it = request.find(name);
    return it == request.end() ? nullptr : &*it;
  };
  const domain::Json* type = field("type");
  if (!type || !type->is_string()) throw domain::Refusal(422, std::string(texts::kUnknownType));
  const std::string& kind = type->get_ref<const std::string&>();

  // A shop named in the body must be the one the request is scoped to.
  if (const domain::Json* shop = field("boutique_id"); shop && !shop->is_null()) {
    // A null or absent boutique_id is allowed; any other value must be a whole number equal to the
    // scoped shop, or the request is forbidden.
    const auto named = whole_number(*shop);
    if (!named || *named != boutique_id) throw domain::forbidden(texts::kForeignShop);
  }

  if (kind == "facture") {
    const domain::Json* id = field("id");
    const auto vente_id = id ? whole_number(*id) : std::nullopt;
    // A missing, unreadable, zero or negative id gets the invoice-not-found refusal before any
    // lookup.
    if (!vente_id || *vente_id <= 0) throw domain::not_found(invoices::texts::kInvoiceNotFound);
    const invoices::InvoiceData data = invoices_->find(boutique_id, *vente_id);
    // The file name is built from the invoice number after filtering, e.g.
    // "Facture_FAC-2025-00042.pdf".
    return PdfFile{"Facture_" + safe_filename(invoice_number_of(data)) + ".pdf",
                   renderer_->invoice(data)};
  }
  for (std::string_view later : kLaterTypes) {
    if (kind == later) throw domain::Refusal(422, std::string(texts::kNotYetAvailable));
  }
  throw domain::Refusal(422, std::string(texts::kUnknownType));
}

}  // namespace tobaro::documents
