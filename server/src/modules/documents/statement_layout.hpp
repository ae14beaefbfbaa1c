#pragma once

#include <string>

#include "modules/documents/pdf_canvas.hpp"
#include "modules/documents/statement_data.hpp"

namespace tobaro::documents {

// The A4 credit receipt, proforma or delivery note of one sale: shop block, title, number and
// situation, customer and file, the lines (continued on further pages under their header), the
// payments of a credit file, the commitment, totals, signatures. Answers the PDF bytes.
std::string render_statement(TextEngine& text, const SaleStatement& statement);

}  // namespace tobaro::documents
