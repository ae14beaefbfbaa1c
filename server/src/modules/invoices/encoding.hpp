#pragma once

#include "http/json.hpp"
#include "modules/invoices/data.hpp"

namespace tobaro::invoices {

// InvoiceData as the invoice view reads it. Missing optional shop numbers are null.
http::Json invoice_to_json(const InvoiceData& data);

}  // namespace tobaro::invoices
