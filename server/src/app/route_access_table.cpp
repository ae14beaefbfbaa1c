#include "app/route_access_table.hpp"

namespace tobaro::app {

using http::Permission;
using http::Role;
using http::RouteAccess;
using http::ShopScope;

namespace {

// Role lists read as the interface reads them: `admin1` passes wherever `admin` does.
const std::vector<Role> kOwner{Role::admin};
const std::vector<Role> kAdministrators{Role::admin, Role::admin1};
// Who administers staff accounts (the service narrows whom each may touch).
const std::vector<Role> kStaffAdministrators{Role::admin, Role::admin1, Role::gestionnaire};
// Who manages the catalogue and the stock of a shop.
const std::vector<Role> kStockManagers{Role::admin, Role::admin1, Role::gestionnaire};
// Who sells at the till: everyone but the accountant.
const std::vector<Role> kSellers{Role::admin, Role::admin1, Role::gestionnaire, Role::vendeur};
// Who keeps the books: everyone but the seller.
const std::vector<Role> kBookkeepers{Role::admin, Role::admin1, Role::gestionnaire,
                                     Role::comptable};

RouteAccess account_level() { return RouteAccess::signed_in().with_shop(ShopScope::none); }

RouteAccess account_level(const std::vector<Role>& roles) {
  RouteAccess access = account_level();
  access.roles = roles;
  return access;
}

RouteAccess in_shop(const std::vector<Role>& roles = {}) {
  RouteAccess access = RouteAccess::signed_in().with_shop(ShopScope::required);
  access.roles = roles;
  return access;
}

}  // namespace

const std::vector<http::AccessRule>& route_access_table() {
  static const std::vector<http::AccessRule> table{
      // Service
      {"GET", "/api/health", RouteAccess::public_route()},
      // First start
      {"GET", "/api/setup/status", RouteAccess::public_route()},
      {"POST", "/api/setup/owner", RouteAccess::public_route()},
      // Session
      {"POST", "/api/login", RouteAccess::public_route()},
      {"POST", "/api/logout", account_level().allowing_disabled()},
      {"GET", "/api/user/check-status", account_level().allowing_disabled()},
      // Users: the finer rule (self, or users one administers) is the service's.
      {"GET", "/api/user", account_level(kStaffAdministrators)},
      {"GET", "/api/user/{id}", account_level()},
      {"POST", "/api/register", account_level(kStaffAdministrators)},
      {"PUT", "/api/user/{id}", account_level(kStaffAdministrators)},
      {"POST", "/api/user/{id}/toggle-status", account_level(kStaffAdministrators)},
      {"DELETE", "/api/user/{id}", account_level(kStaffAdministrators)},
      // Own profile: the service checks that the id is the caller's.
      {"GET", "/api/profil/{id}", account_level()},
      {"PUT", "/api/profil/{id}", account_level()},
      // Shops: each caller sees the shops it may reach.
      {"GET", "/api/boutiques", account_level()},
      {"GET", "/api/boutiques/{id}", account_level()},
      // Shops administration: the owner's, except that an `admin1` edits its own shop and
      // reads its figures. The owner-only rule is the service's (admin1 passes role lists).
      {"POST", "/api/boutiques", account_level(kOwner)},
      {"POST", "/api/boutiques/store-with-manager", account_level(kOwner)},
      {"PUT", "/api/boutiques/{id}", account_level(kAdministrators)},
      {"DELETE", "/api/boutiques/{id}", account_level(kOwner)},
      {"POST", "/api/boutiques/{id}/toggle-status", account_level(kOwner)},
      {"GET", "/api/boutiques/{id}/stats", account_level(kAdministrators)},
      {"GET", "/api/boutiques-reports", account_level(kOwner)},
      {"GET", "/api/boutique/check-status", account_level().allowing_disabled()},
      // Natures
      {"GET", "/api/natures", account_level()},
      {"GET", "/api/natures/{id}", account_level()},
      {"POST", "/api/natures", account_level(kOwner)},
      {"PUT", "/api/natures/{id}", account_level(kOwner)},
      {"DELETE", "/api/natures/{id}", account_level(kOwner)},
      // Fiscal years of the current shop
      {"GET", "/api/anneeVente", in_shop()},
      {"POST", "/api/anneeVente", in_shop(kAdministrators)},
      {"PATCH", "/api/anneeVente/{id}/toggle-status", in_shop(kAdministrators)},
      {"DELETE", "/api/anneeVente/{id}", in_shop(kAdministrators)},
      // Categories of the current shop
      {"GET", "/api/categories", in_shop()},
      {"GET", "/api/categories/{id}", in_shop()},
      {"POST", "/api/categories", in_shop(kStockManagers)},
      {"PUT", "/api/categories/{id}", in_shop(kStockManagers)},
      {"DELETE", "/api/categories/{id}", in_shop(kStockManagers)},
      // Products: every role reads the catalogue (costs only with can_view_margins); the
      // managers write it (prices only with can_change_prices, checked by the service).
      {"GET", "/api/produits", in_shop()},
      {"GET", "/api/produits/trashed", in_shop(kStockManagers)},
      {"GET", "/api/produits/editProd/{id}", in_shop()},
      {"POST", "/api/produits", in_shop(kStockManagers)},
      {"POST", "/api/produits/{id}", in_shop(kStockManagers)},
      {"DELETE", "/api/produits/{id}", in_shop(kStockManagers)},
      {"POST", "/api/produits/{id}/restore", in_shop(kStockManagers)},
      {"GET", "/api/produits/{id}/disponibilites-filiales", in_shop()},
      {"GET", "/api/topvente", in_shop()},
      {"GET", "/api/topvente/{n}", in_shop()},
      // Stock operations
      {"GET", "/api/reappro", in_shop().with_permission(Permission::can_reappro)},
      {"POST", "/api/reappro", in_shop().with_permission(Permission::can_reappro)},
      {"POST", "/api/stocks/adjustment", in_shop(kStockManagers)},
      {"GET", "/api/stocks/valuation", in_shop()},
      // Sales
      {"POST", "/api/ventes", in_shop(kSellers)},
      {"POST", "/api/ventes/sync-offline", in_shop(kSellers)},
      // Backup of the caller's whole account, whichever shop is current.
      {"GET", "/api/backup/stats", account_level(kAdministrators)},
      {"GET", "/api/backup/download", account_level(kAdministrators)},
      // Invoices and their PDF: all five roles open the invoice view.
      {"GET", "/api/facture/{idVente}", in_shop()},
      // History, corrections and cancellations: every role that reaches the history screen;
      // the author of each correction is recorded.
      {"GET", "/api/historique", in_shop()},
      {"GET", "/api/historique/{id}", in_shop()},
      {"POST", "/api/retourvente", in_shop()},
      {"GET", "/api/annulevente/{id}", in_shop()},
      {"POST", "/api/annulevente/{id}", in_shop()},
      {"DELETE", "/api/annulevente/{id}", in_shop()},
      {"POST", "/api/pdf/generate", in_shop()},
      // Credits, aged balance and proformas: every role of the shop reaches these screens.
      {"GET", "/api/credits", in_shop()},
      {"GET", "/api/credits/statement/{id}", in_shop()},
      {"GET", "/api/credits/statement/{id}/history", in_shop()},
      {"POST", "/api/credits/payments", in_shop()},
      {"GET", "/api/clients/aging-balance", in_shop()},
      {"GET", "/api/proformas", in_shop()},
      {"POST", "/api/proformas/{id}/convert", in_shop()},
      // Transfers between the owner's shops, from the current one; the accountant reads none.
      {"GET", "/api/transferts", in_shop(kSellers)},
      {"GET", "/api/transferts/boutiques", in_shop(kSellers)},
      {"GET", "/api/transferts/{id}", in_shop(kSellers)},
      {"POST", "/api/transferts", in_shop(kSellers)},
      // Catalogue import from a spreadsheet file.
      {"POST", "/api/produits/import-csv", in_shop(kStockManagers)},
      // The books of the current shop.
      {"GET", "/api/comptabilite/comptes", in_shop(kBookkeepers)},
      {"POST", "/api/comptabilite/comptes", in_shop(kBookkeepers)},
      {"DELETE", "/api/comptabilite/comptes/{id}", in_shop(kBookkeepers)},
      {"GET", "/api/comptabilite/journaux", in_shop(kBookkeepers)},
      {"GET", "/api/comptabilite/ecritures", in_shop(kBookkeepers)},
      {"POST", "/api/comptabilite/ecritures", in_shop(kBookkeepers)},
      {"GET", "/api/comptabilite/grand-livre", in_shop(kBookkeepers)},
      {"GET", "/api/comptabilite/balance", in_shop(kBookkeepers)},
      {"GET", "/api/comptabilite/compte-resultat", in_shop(kBookkeepers)},
      {"GET", "/api/comptabilite/bilan", in_shop(kBookkeepers)},
      {"GET", "/api/comptabilite/export-fec", in_shop(kBookkeepers)},
      // Trade views: the turnover for those who may see it (costs stripped without the
      // margin permission), the invoice register for the books' people.
      {"GET", "/api/chiffre", in_shop().with_permission(Permission::can_view_ca)},
      {"GET", "/api/facturations", in_shop(kBookkeepers)},
      {"GET", "/api/facturations/{annee}", in_shop(kBookkeepers)},
  };
  return table;
}

}  // namespace tobaro::app
