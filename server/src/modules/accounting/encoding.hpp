#pragma once

#include <optional>
#include <string>

#include "http/json.hpp"
#include "http/url.hpp"
#include "modules/accounting/service.hpp"

namespace tobaro::accounting {

// Requests
AccountInput read_account_input(const http::Json& body);
ManualEntry read_manual_entry(const http::Json& body);
// `date_debut` / `date_fin` of the query (days, either may be absent), checked.
Period read_period(const http::QueryParams& query);
// A positive whole number of the query, absent when not sent; 422 when not one.
std::optional<std::int64_t> read_query_id(const http::QueryParams& query, std::string_view key,
                                          std::string_view label);

// Answers
http::Json account_to_json(const ledger::Account& account);
http::Json journal_to_json(const ledger::Journal& journal);
http::Json entry_to_json(const ListedEntry& entry);
http::Json entry_page_to_json(const EntryPage& page);
// The general ledger as the array of accounts; with `page`, inside the pager's object.
std::string general_ledger_to_text(const GeneralLedger& ledger, std::optional<LinePage> page);
http::Json trial_balance_to_json(const TrialBalance& balance);
http::Json income_statement_to_json(const IncomeStatement& statement);
http::Json balance_sheet_to_json(const BalanceSheet& sheet);

}  // namespace tobaro::accounting
