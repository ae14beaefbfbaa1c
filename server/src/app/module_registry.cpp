/*
 * Assembles the HTTP router. It builds one service per domain module from the shared context and
 * has each module register its handlers through a RouteRegistry bound to the access table.
 * Services that several modules use (invoices, credits, the document renderer, the accounting and
 * trade views, closings) are created once and handed by shared pointer to each consumer, so they
 * are built before those consumers. The completeness check runs after every module has registered,
 * and diagnostic routes are added afterwards, straight onto the router.
 */
#include "app/module_registry.hpp"

#include <memory>

#include "app/route_access_table.hpp"
#include "modules/accounting/closing.hpp"
#include "modules/accounting/routes.hpp"
#include "modules/auth/routes.hpp"
#include "modules/backup/routes.hpp"
#include "modules/catalog/import_routes.hpp"
#include "modules/catalog/routes.hpp"
#include "modules/closings/routes.hpp"
#include "modules/credits/routes.hpp"
#include "modules/customers/routes.hpp"
#include "modules/dashboards/routes.hpp"
#include "modules/documents/routes.hpp"
#include "modules/expenses/routes.hpp"
#include "modules/fiscal_years/routes.hpp"
#include "modules/history/routes.hpp"
#include "modules/invoices/routes.hpp"
#include "modules/natures/routes.hpp"
#include "modules/printing/routes.hpp"
#include "modules/sales/routes.hpp"
#include "modules/search/routes.hpp"
#include "modules/setup/routes.hpp"
#include "modules/shops/routes.hpp"
#include "modules/system/routes.hpp"
#include "modules/transfers/routes.hpp"
#include "modules/users/routes.hpp"

namespace tobaro::app {

http::Router build_router(const ModuleContext& context, bool diagnostic_routes) {
  http::Router router;
  // Every registration below goes through this registry, which pairs the module's handler with the
  // table's access rule for the same method and path.
  http::RouteRegistry routes(router, route_access_table());
  system::register_routes(routes, std::make_shared<system::SystemService>(context.version));
  setup::register_routes(routes, std::make_shared<setup::SetupService>(context.db));
  auth::register_routes(routes, context.auth);
  // The user service shares the auth service's throttle.
  users::register_routes(
      routes, std::make_shared<users::UserService>(context.db, context.auth->throttle()));
  shops::register_routes(routes, std::make_shared<shops::ShopService>(context.db));
  natures::register_routes(routes, std::make_shared<natures::NatureService>(context.db));
  auto years = std::make_shared<fiscal_years::FiscalYearService>(context.db);
  // Closing a year carries its books into the next; reopening it cancels that carry.
  years->on_toggle([](db::Connection& c, const fiscal_years::FiscalYear& year,
                      std::optional<std::int64_t> user_id) {
    // An active year takes the reverse branch and an inactive one the carry-forward, both for the
    // year's shop and year number; the acting user is passed on when there is one.
    if (year.is_active) {
      accounting::reverse_carry_forward(c, year.boutique_id, year.annee, user_id);
    } else {
      accounting::carry_forward(c, year.boutique_id, year.annee, user_id);
    }
  });
  fiscal_years::register_routes(routes, years);
  // Products keep both the database and the picture store, since product pictures are stored and
  // addressed through the store.
  auto products = std::make_shared<catalog::ProductService>(context.db, context.pictures);
  catalog::register_routes(routes, std::make_shared<catalog::CategoryService>(context.db), products,
                           std::make_shared<catalog::StockService>(context.db));
  sales::register_routes(routes, std::make_shared<sales::SaleService>(context.db));
  history::register_routes(routes, std::make_shared<history::HistoryService>(context.db));
  backup::register_routes(routes, std::make_shared<backup::BackupService>(context.db));
  // Credits and invoices are kept in variables because the document service and, for invoices, the
  // printing service receive the same instances.
  auto credits = std::make_shared<credits::CreditService>(context.db);
  credits::register_routes(routes, credits);
  auto invoices = std::make_shared<invoices::InvoiceService>(context.db);
  invoices::register_routes(routes, invoices);
  // Fonts are loaded now rather than by the first user who prints.
  auto renderer = std::make_shared<documents::DocumentRenderer>();
  renderer->warm_up();
  // The same accounting and trade services back the documents module here and their own routes at
  // the end of the function.
  auto books = std::make_shared<accounting::AccountingService>(context.db);
  auto trade = std::make_shared<accounting::TradeViewService>(context.db);
  documents::register_routes(routes, std::make_shared<documents::DocumentService>(
                                         invoices, renderer, credits, books, trade));
  transfers::register_routes(routes, std::make_shared<transfers::TransferService>(context.db));
  catalog::register_import_routes(routes, std::make_shared<catalog::ImportService>(context.db));
  customers::register_routes(routes, std::make_shared<customers::CustomerService>(context.db));
  search::register_routes(routes, std::make_shared<search::SearchService>(context.db));
  dashboards::register_routes(routes, std::make_shared<dashboards::DashboardService>(context.db),
                              context.pictures);
  expenses::register_routes(routes, std::make_shared<expenses::ExpenseService>(context.db));
  // Closings reuse the already warmed renderer and are shared with the printing service below.
  auto closings = std::make_shared<closings::ClosingService>(context.db, renderer,
                                                             closings::whatsapp_from_environment());
  closings::register_routes(routes, closings);
  printing::register_routes(
      routes, std::make_shared<printing::PrintingService>(context.db, invoices, closings));
  accounting::register_routes(routes, books);
  accounting::register_trade_routes(routes, trade);
  // Must follow the last module registration: routes registered after it would not be checked
  // against the table.
  routes.check_complete();
  // Test-only routes carry their own access and stay out of the access table.
  if (diagnostic_routes) system::register_diagnostic_routes(router);
  return router;
}

}  // namespace tobaro::app
