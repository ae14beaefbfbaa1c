#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "domain/json.hpp"
#include "domain/refusal.hpp"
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
                  std::shared_ptr<DocumentRenderer> renderer)
      : invoices_(std::move(invoices)), renderer_(std::move(renderer)) {}

  PdfFile generate(std::int64_t boutique_id, const domain::Json& request);

 private:
  std::shared_ptr<invoices::InvoiceService> invoices_;
  std::shared_ptr<DocumentRenderer> renderer_;
};

}  // namespace tobaro::documents
