import type { Route } from '@angular/router';

/** How a route opens its screen: the lazy loader and the data the screen reads. */
export type ScreenEntry = Pick<Route, 'loadComponent'> & { readonly data?: Readonly<Record<string, unknown>> };

/** A screen still to be written: its title on an empty page. */
function placeholder(screen: string, title: string): ScreenEntry {
  return {
    loadComponent: () => import('./screen-placeholder').then((m) => m.ScreenPlaceholder),
    data: { screen, title },
  };
}

/**
 * Every screen the route tables open, by name. Each entry is swapped for the
 * real screen's loader when that screen is written; the tables do not change.
 */
export const screens = {
  // Dashboards
  dashboard: placeholder('app-dashboard', 'Tableau de bord'),
  vetementDashboard: placeholder('app-vetement-dashboard', 'Tableau de bord'),
  carburantDashboard: placeholder('app-carburant-dashboard', 'Tableau de bord'),
  alimentationDashboard: placeholder('app-alimentation-dashboard', 'Tableau de bord'),
  telephonieDashboard: placeholder('app-telephonie-dashboard', 'Tableau de bord'),
  librairieDashboard: placeholder('app-librairie-dashboard', 'Tableau de bord'),

  // Catalogue and stock
  prodIndex: { loadComponent: () => import('../../stock/prod-index/prod-index').then((m) => m.ProdIndex) },
  prodList: { loadComponent: () => import('../../stock/prod-list/prod-list').then((m) => m.ProdList) },
  prodCreate: { loadComponent: () => import('../../stock/prod-create/prod-create').then((m) => m.ProdCreate) },
  prodDetail: { loadComponent: () => import('../../stock/prod-detail/prod-detail').then((m) => m.ProdDetail) },
  vetementProdList: placeholder('app-vetement-prod-list', 'Liste des produits'),
  vetementProdCreate: placeholder('app-vetement-prod-create', 'Nouveau produit'),
  carburantProdList: placeholder('app-carburant-prod-list', 'Liste des produits'),
  carburantProdCreate: placeholder('app-carburant-prod-create', 'Nouveau produit'),
  alimentationProdList: placeholder('app-alimentation-prod-list', 'Liste des produits'),
  alimentationProdCreate: placeholder('app-alimentation-prod-create', 'Nouveau produit'),
  telephonieProdList: placeholder('app-telephonie-prod-list', 'Liste des produits'),
  telephonieProdCreate: placeholder('app-telephonie-prod-create', 'Nouveau produit'),
  librairieProdList: placeholder('app-librairie-prod-list', 'Liste des produits'),
  librairieProdCreate: placeholder('app-librairie-prod-create', 'Nouveau produit'),
  catCreate: { loadComponent: () => import('../../stock/cat-create/cat-create').then((m) => m.CatCreate) },
  reapproIndex: { loadComponent: () => import('../../stock/reappro-index/reappro-index').then((m) => m.ReapproIndex) },
  transfertList: placeholder('app-transfert-list', 'Transferts Inter-Boutiques'),
  gestionPompes: placeholder('app-gestion-pompes', 'Gestion des pompes'),
  alertesExpiration: placeholder('app-alertes-expiration', 'Alertes Expiration'),

  // Sales
  venteCreate: { loadComponent: () => import('../../sales/vente-create/vente-create').then((m) => m.VenteCreate) },
  vetementVenteCreate: placeholder('app-vetement-vente-create', 'Nouvelle vente'),
  carburantVenteCreate: placeholder('app-carburant-vente-create', 'Nouvelle vente'),
  telephonieVenteCreate: placeholder('app-telephonie-vente-create', 'Nouvelle vente'),
  prodFacture: { loadComponent: () => import('../../sales/prod-facture/prod-facture').then((m) => m.ProdFacture) },
  historique: placeholder('app-historique', 'Historique des ventes'),
  proformaList: placeholder('app-proforma-list', 'Factures Pro-forma & Devis'),
  bordereauList: placeholder('app-bordereau-list', 'Bordereaux de Livraison (BL)'),
  creditList: placeholder('app-credit-list', 'Gestion des crédits'),
  creditDetail: placeholder('app-credit-detail', 'Dossier de crédit'),
  debtorList: placeholder('app-debtor-list', 'Balance Âgée & Débiteurs'),
  caisseCloture: placeholder('app-caisse-cloture', 'Clôture Caisse & Billetage'),
  rapportsList: placeholder('app-rapports-list', 'Rapports Journaliers'),
  rapportGenerate: placeholder('app-rapport-generate', 'Générer un Rapport Journalier'),
  listClient: placeholder('app-list-client', 'Clients'),
  clientFidele: placeholder('app-client-fidele', 'Clients fidèles'),

  // Accounting and expenses
  comptaCa: placeholder('app-compta-ca', "Chiffre d'Affaires"),
  comptaFacture: placeholder('app-compta-facture', 'Facturations'),
  comptaInventaire: placeholder('app-compta-inventaire', 'Mouvement global'),
  planComptable: placeholder('app-plan-comptable', 'Plan de comptes'),
  journal: placeholder('app-journal-ecritures', 'Journal général'),
  grandLivre: placeholder('app-grand-livre', 'Grand livre'),
  balance: placeholder('app-balance-generale', 'Balance générale'),
  compteResultat: placeholder('app-compte-resultat', 'Compte de résultat'),
  bilan: placeholder('app-bilan', 'Bilan comptable'),
  expenseDashboard: placeholder('app-expense-dashboard', 'Gestion des dépenses'),
  expenseList: placeholder('app-expense-list', 'Dépenses'),
  expenseForm: placeholder('app-expense-form', 'Dépense'),

  // Administration
  anneeCreate: placeholder('app-annee-create', "Gestion de l'année"),
  profils: placeholder('app-profils', 'Paramètres'),
  gestionPersonnel: placeholder('app-gestion-personnel', 'Liste des comptes'),
  userCreate: placeholder('app-user-create', 'Nouveau personnel'),
  boutiqueList: placeholder('app-boutique-list', 'Mes boutiques'),
  shopManagerCreate: placeholder('app-shop-manager-create', 'Nouvelle boutique et son gérant'),
  boutiqueDashboard: placeholder('app-boutique-dashboard', 'Tableau de bord de la boutique'),
  natureManagement: placeholder('app-nature-management', 'Natures de boutique'),

  // Shell
  accueil: {
    loadComponent: () => import('../shell/accueil/accueil').then((m) => m.Accueil),
  },
} satisfies Record<string, ScreenEntry>;

/** A route to a screen, with the roles and permission that may enter it. */
export function screenRoute(
  path: string,
  screen: ScreenEntry,
  access: { readonly roles?: readonly string[]; readonly permission?: string } = {},
): Route {
  const data = { ...screen.data, ...access };
  return { path, loadComponent: screen.loadComponent, ...(Object.keys(data).length > 0 ? { data } : {}) };
}

/** A redirect within the same table. */
export function redirect(path: string, to: string): Route {
  return { path, redirectTo: to, pathMatch: 'full' };
}
