#pragma once

#include "modules/invoices/data.hpp"

namespace tobaro::testing {

// A settled cash invoice of `lines` lines (2 × 1 250 each, 500 off), as plain data for drawing.
invoices::InvoiceData sample_invoice(int lines);

}  // namespace tobaro::testing
