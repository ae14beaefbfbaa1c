#pragma once

#include <string>

#include "modules/documents/pdf_canvas.hpp"
#include "modules/invoices/data.hpp"

namespace tobaro::documents {

// The A4 commercial invoice: shop block, number and status, customer and payment terms, the
// lines (continued on further pages with their header), conditions, totals and signatures.
// Answers the PDF bytes.
std::string render_invoice(TextEngine& text, const invoices::InvoiceData& invoice);

// "FAC-YYYY-NNNNN" of the invoice: its stored number, else built from its date and id.
std::string invoice_number_of(const invoices::InvoiceData& invoice);

}  // namespace tobaro::documents
