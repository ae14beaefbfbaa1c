#pragma once

#include <string>

#include "modules/accounting/service.hpp"
#include "modules/documents/report_layout.hpp"

namespace tobaro::documents {

// What the heading of a printed statement says besides its own title.
struct ReportHeading {
  std::string boutique_nom;
  accounting::Period period;
  int annee = 0;            // the year of the rendering
  std::string aujourd_hui;  // "dd/MM/yyyy", for a period without end
  std::string edite_le;     // "dd/MM/yyyy HH:mm"
};

Report journal_report(const ReportHeading& h, const std::vector<accounting::ListedEntry>& entries);
Report ledger_report(const ReportHeading& h, const accounting::GeneralLedger& ledger);
Report trial_balance_report(const ReportHeading& h, const accounting::TrialBalance& balance);
Report income_statement_report(const ReportHeading& h, const accounting::IncomeStatement& s);
Report balance_sheet_report(const ReportHeading& h, const accounting::BalanceSheet& sheet);

}  // namespace tobaro::documents
