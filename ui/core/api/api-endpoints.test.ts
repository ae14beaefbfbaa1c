import { API_BASE, ApiEndpoints } from './api-endpoints';

// The table as the backend's index lists it: name and path, in order.
const table: [string, string][] = [
  ['API_URL', ''],
  ['PRODUITS', '/produits'],
  ['CATEGORIES', '/categories'],
  ['VENTES', '/ventes'],
  ['TOPVENTE', '/topvente'],
  ['VENTERECENTE', '/recentvente'],
  ['REAPPROVISIONNEMENT', '/reappro'],
  ['VENTEHISTORIQUE', '/historique'],
  ['VENTESPARMOIS', '/ventesparmois'],
  ['VENTESPARANNEE', '/ventesparannee'],
  ['VENTESPARJOUR', '/ventesparjour'],
  ['VENTESPARCATEGORIE', '/ventesparcategorie'],
  ['VENTESPARPRODUIT', '/ventesparproduit'],
  ['VENTESPARCLIENT', '/ventesparclient'],
  ['CHIFFREDAFFAIRE', '/chiffre'],
  ['CHIFFRE', '/chiffre'],
  ['ANNULEVENTE', '/annulevente'],
  ['RETOURVENTE', '/retourvente'],
  ['ANNEEVENTE', '/anneeVente'],
  ['INVENTAIRE', '/inventaires'],
  ['LOGIN', '/login'],
  ['REGISTER', '/register'],
  ['USER', '/user'],
  ['LOGOUT', '/logout'],
  ['FACTURE', '/facture'],
  ['CLIENT', '/clients'],
  ['CLIENT_AGING', '/clients/aging-balance'],
  ['FACTURATION', '/facturations'],
  ['FACTURATIONDATE', '/facturations'],
  ['CLIENTFIDELE', '/clientsfidele'],
  ['CLIENTCOUNT', '/clientcount'],
  ['SUMMARY', '/summary'],
  ['PROFIL', '/profil'],
  ['BOUTIQUES', '/boutiques'],
  ['BOUTIQUES_STORE_WITH_MANAGER', '/boutiques/store-with-manager'],
  ['PRODUITS_TRASHED', '/produits/trashed'],
  ['PRODUITS_RESTORE', '/produits/restore'],
  ['CREDITS', '/credits'],
  ['CREDIT_PAYMENTS', '/credits/payments'],
  ['CREDIT_DEBTORS', '/credits/debtors'],
  ['CREDIT_STATEMENT', '/credits/statement'],
  ['PROFORMAS', '/proformas'],
  ['PROFORMA_CONVERT', '/proformas'],
  ['TRANSFERTS', '/transferts'],
  ['TRANSFERT_BOUTIQUES', '/transferts/boutiques'],
  ['STOCKS_VALUATION', '/stocks/valuation'],
  ['STOCKS_ADJUSTMENT', '/stocks/adjustment'],
  ['CHECK_USER_STATUS', '/user/check-status'],
  ['CHECK_BOUTIQUE_STATUS', '/boutique/check-status'],
  ['EXPENSES', '/expenses'],
  ['EXPENSES_DASHBOARD', '/expenses/dashboard'],
  ['CAISSE_STATUS', '/caisse/session-status'],
  ['CAISSE_CLOTURER', '/caisse/cloturer'],
  ['CAISSE_TICKET_Z', '/caisse/ticket-z'],
  ['RAPPORTS', '/rapports'],
  ['PDF_GENERATE', '/pdf/generate'],
  ['PDF_PREVIEW', '/pdf/preview'],
  ['NATURES', '/natures'],
  ['BACKUP_STATS', '/backup/stats'],
  ['BACKUP_DOWNLOAD', '/backup/download'],
  ['GLOBAL_SEARCH', '/global-search'],
  ['PRODUITS_DISPONIBILITES_FILIALES', '/produits/{id}/disponibilites-filiales'],
  ['PRODUITS_STOCK_INTER_FILIALES', '/produits/stock-inter-filiales/recherche'],
  ['IMPRESSION_TICKET', '/impression/ticket'],
  ['IMPRESSION_TICKET_Z', '/impression/ticket-z'],
];

describe('ApiEndpoints', () => {
  it('holds every constant of the table, in order, under the API base', () => {
    const names = Object.getOwnPropertyNames(ApiEndpoints).filter((n) => /^[A-Z_]+$/.test(n));
    expect(names).toEqual(table.map(([name]) => name));
    const constants = ApiEndpoints as unknown as Record<string, string | ((id: string) => string)>;
    for (const [name, path] of table) {
      const value = constants[name];
      const address = typeof value === 'function' ? value('{id}') : value;
      expect(address, name).toBe(API_BASE + path);
    }
  });
});
