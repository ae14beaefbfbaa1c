#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/amount_text.hpp"

namespace tobaro::documents {

// Amounts are written as everywhere else in the service.
using util::group_thousands;
using util::kGroupSeparator;
using util::money;

// Thousandths as the quantity column shows them: 2500 → "2,5", 3000 → "3".
std::string quantity(std::int64_t thousandths);

// "FAC-" + year + "-" + the sale id on at least five digits: (2025, 42) → "FAC-2025-00042".
std::string invoice_number(int year, std::int64_t id);

// Date and time parts of an instant written "YYYY-MM-DDTHH:MM…", "YYYY-MM-DD HH:MM…" or
// "YYYY-MM-DD" (midnight); none for anything else.
struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};
std::optional<DateTime> parse_instant(std::string_view text);
std::string day_month_year(const DateTime& at);       // "05/01/2025"
std::string day_month_year_time(const DateTime& at);  // "05/01/2025 14:07"

// The label of a payment method, matched without case; an unknown one in capitals, an empty
// one falls back to the status, then to cash.
std::string payment_label(std::string_view moyen_paiement, std::string_view statut = {});

}  // namespace tobaro::documents
