#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "domain/json.hpp"
#include "domain/refusal.hpp"
#include "modules/accounting/service.hpp"
#include "modules/credits/service.hpp"
#include "modules/documents/document_renderer.hpp"
#include "modules/invoices/service.hpp"

namespace tobaro::documents {

namespace texts {
inline constexpr std::string_view kUnknownType = "Type de document inconnu.";
inline constexpr std::string_view kNotYetAvailable =
    "Ce type de document n'est pas encore disponible.";
using domain::texts::kForeignShop;
}  // namespace texts

struct PdfFile {
  std::string filename;
  std::string bytes;
};

// Turns a document request {type, id, boutique_id?, ...} of the current shop into a PDF.
class DocumentService {
 public:
  DocumentService(std::shared_ptr<invoices::InvoiceService> invoices,
                  std::shared_ptr<DocumentRenderer> renderer,
                  std::shared_ptr<credits::CreditService> credits = nullptr,
                  std::shared_ptr<accounting::AccountingService> books = nullptr)
      : invoices_(std::move(invoices)),
        renderer_(std::move(renderer)),
        credits_(std::move(credits)),
        books_(std::move(books)) {}

  PdfFile generate(std::int64_t boutique_id, const domain::Json& request);

 private:
  std::shared_ptr<invoices::InvoiceService> invoices_;
  std::shared_ptr<DocumentRenderer> renderer_;
  std::shared_ptr<credits::CreditService> credits_;
  std::shared_ptr<accounting::AccountingService> books_;

  // The statements of the books; none when `kind` is not one of them.
  std::optional<PdfFile> books_document(std::int64_t boutique_id, std::string_view kind,
                                        const domain::Json& request);
};

// The document of one sale's file, for the kind asked. Throws a 404 Refusal when the sale is
// not of that kind: a proforma for `proforma`, a firm sale for `bordereau`, a credit sale for
// `recu_credit`. `now` (Unix seconds) dates the rendering.
SaleStatement statement_of(const credits::CreditFile& file, StatementKind kind, std::int64_t now);

}  // namespace tobaro::documents
