import { environment } from '../environments/environment';
import { resolveApiBase } from './api-base';

/** The API base of this page, computed once when the interface loads. */
export const API_BASE = resolveApiBase(environment, globalThis.location?.href);

/**
 * Every backend path under the API base. Several names share a path on
 * purpose (callers add their own segments); keep the order: screens and the
 * service's index refer to this table by position as well as by name.
 */
export class ApiEndpoints {
  static readonly API_URL = API_BASE;
  static readonly PRODUITS = `${API_BASE}/produits`;
  static readonly CATEGORIES = `${API_BASE}/categories`;
  static readonly VENTES = `${API_BASE}/ventes`;
  static readonly TOPVENTE = `${API_BASE}/topvente`;
  static readonly VENTERECENTE = `${API_BASE}/recentvente`;
  static readonly REAPPROVISIONNEMENT = `${API_BASE}/reappro`;
  static readonly VENTEHISTORIQUE = `${API_BASE}/historique`;
  static readonly VENTESPARMOIS = `${API_BASE}/ventesparmois`;
  static readonly VENTESPARANNEE = `${API_BASE}/ventesparannee`;
  static readonly VENTESPARJOUR = `${API_BASE}/ventesparjour`;
  static readonly VENTESPARCATEGORIE = `${API_BASE}/ventesparcategorie`;
  static readonly VENTESPARPRODUIT = `${API_BASE}/ventesparproduit`;
  static readonly VENTESPARCLIENT = `${API_BASE}/ventesparclient`;
  static readonly CHIFFREDAFFAIRE = `${API_BASE}/chiffre`;
  static readonly CHIFFRE = `${API_BASE}/chiffre`;
  static readonly ANNULEVENTE = `${API_BASE}/annulevente`;
  static readonly RETOURVENTE = `${API_BASE}/retourvente`;
  static readonly ANNEEVENTE = `${API_BASE}/anneeVente`;
  static readonly INVENTAIRE = `${API_BASE}/inventaires`;
  static readonly LOGIN = `${API_BASE}/login`;
  static readonly REGISTER = `${API_BASE}/register`;
  static readonly USER = `${API_BASE}/user`;
  static readonly LOGOUT = `${API_BASE}/logout`;
  static readonly FACTURE = `${API_BASE}/facture`;
  static readonly CLIENT = `${API_BASE}/clients`;
  static readonly CLIENT_AGING = `${API_BASE}/clients/aging-balance`;
  static readonly FACTURATION = `${API_BASE}/facturations`;
  static readonly FACTURATIONDATE = `${API_BASE}/facturations`;
  static readonly CLIENTFIDELE = `${API_BASE}/clientsfidele`;
  static readonly CLIENTCOUNT = `${API_BASE}/clientcount`;
  static readonly SUMMARY = `${API_BASE}/summary`;
  static readonly PROFIL = `${API_BASE}/profil`;
  static readonly BOUTIQUES = `${API_BASE}/boutiques`;
  static readonly BOUTIQUES_STORE_WITH_MANAGER = `${API_BASE}/boutiques/store-with-manager`;
  static readonly PRODUITS_TRASHED = `${API_BASE}/produits/trashed`;
  static readonly PRODUITS_RESTORE = `${API_BASE}/produits/restore`;
  static readonly CREDITS = `${API_BASE}/credits`;
  static readonly CREDIT_PAYMENTS = `${API_BASE}/credits/payments`;
  static readonly CREDIT_DEBTORS = `${API_BASE}/credits/debtors`;
  static readonly CREDIT_STATEMENT = `${API_BASE}/credits/statement`;
  static readonly PROFORMAS = `${API_BASE}/proformas`;
  static readonly PROFORMA_CONVERT = `${API_BASE}/proformas`;
  static readonly TRANSFERTS = `${API_BASE}/transferts`;
  static readonly TRANSFERT_BOUTIQUES = `${API_BASE}/transferts/boutiques`;
  static readonly STOCKS_VALUATION = `${API_BASE}/stocks/valuation`;
  static readonly STOCKS_ADJUSTMENT = `${API_BASE}/stocks/adjustment`;
  static readonly CHECK_USER_STATUS = `${API_BASE}/user/check-status`;
  static readonly CHECK_BOUTIQUE_STATUS = `${API_BASE}/boutique/check-status`;
  static readonly EXPENSES = `${API_BASE}/expenses`;
  static readonly EXPENSES_DASHBOARD = `${API_BASE}/expenses/dashboard`;
  static readonly CAISSE_STATUS = `${API_BASE}/caisse/session-status`;
  static readonly CAISSE_CLOTURER = `${API_BASE}/caisse/cloturer`;
  static readonly CAISSE_TICKET_Z = `${API_BASE}/caisse/ticket-z`;
  static readonly RAPPORTS = `${API_BASE}/rapports`;
  static readonly PDF_GENERATE = `${API_BASE}/pdf/generate`;
  static readonly PDF_PREVIEW = `${API_BASE}/pdf/preview`;
  static readonly NATURES = `${API_BASE}/natures`;
  static readonly BACKUP_STATS = `${API_BASE}/backup/stats`;
  static readonly BACKUP_DOWNLOAD = `${API_BASE}/backup/download`;
  static readonly GLOBAL_SEARCH = `${API_BASE}/global-search`;
  static readonly PRODUITS_DISPONIBILITES_FILIALES = (id: number | string): string =>
    `${API_BASE}/produits/${id}/disponibilites-filiales`;
  static readonly PRODUITS_STOCK_INTER_FILIALES = `${API_BASE}/produits/stock-inter-filiales/recherche`;
  static readonly IMPRESSION_TICKET = `${API_BASE}/impression/ticket`;
  static readonly IMPRESSION_TICKET_Z = `${API_BASE}/impression/ticket-z`;
}
