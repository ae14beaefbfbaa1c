#pragma once

#include <optional>
#include <string>
#include <vector>

#include "http/json.hpp"
#include "modules/credits/service.hpp"

namespace tobaro::credits {

// Written straight to text: a shop may hold tens of thousands of credit sales.
std::string credit_rows_to_text(const std::vector<SaleHead>& rows);
http::Json proformas_to_json(const std::vector<SaleHead>& rows);
http::Json credit_file_to_json(const CreditFile& file);
http::Json movements_to_json(const std::vector<MovementRow>& rows);
// Written straight to text too: five thousand debtors with their invoices and reminders.
std::string aging_to_text(const AgingBalance& aging);
http::Json payment_to_json(const PaymentRow& payment);

// Reads the body of an installment; throws a 422 listing every malformed field.
// `header_key` is the Idempotency-Key header when the till sent one.
InstallmentRequest read_installment(const http::Json& body,
                                    const std::optional<std::string>& header_key);
ConversionRequest read_conversion(const http::Json& body);

}  // namespace tobaro::credits
