#pragma once

#include <mutex>
#include <string>

#include "modules/documents/pdf_canvas.hpp"
#include "modules/documents/report_layout.hpp"
#include "modules/documents/statement_data.hpp"
#include "modules/invoices/data.hpp"

namespace tobaro::documents {

// Renders documents one at a time over a font setup kept for the life of the service: the
// first document pays for loading the fonts, the next ones do not.
class DocumentRenderer {
 public:
  DocumentRenderer() = default;

  std::string invoice(const invoices::InvoiceData& data);
  // A credit receipt, a proforma or a delivery note.
  std::string statement(const SaleStatement& data);
  // A statement of the books (journal, ledger, trial balance, income statement, balance sheet).
  std::string report(const Report& data);

  // Draws a sample document, so that the first real one is served warm.
  void warm_up();

 private:
  std::mutex mutex_;
  TextEngine text_;
};

}  // namespace tobaro::documents
