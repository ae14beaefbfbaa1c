#pragma once

#include <optional>
#include <string>

#include "http/json.hpp"
#include "modules/expenses/service.hpp"

namespace tobaro::expenses {

// The form's eight fields (and the till's `idempotency_key`); shape errors as one 422.
ExpenseInput read_expense(const http::Json& body);

http::Json expense_to_json(const ExpenseRow& e);
http::Json page_to_json(const ExpensePage& page, std::int64_t current, std::int64_t per_page);
http::Json dashboard_to_json(const ExpenseDashboard& d);

}  // namespace tobaro::expenses
