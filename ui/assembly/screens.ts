import { placeholder, type ScreenEntry } from '../core/routing/screens';
import { accountingScreens } from '../accounting/accounting.routes';
import { adminScreens } from '../admin/admin.routes';
import { creditsScreens } from '../credits/credits.routes';
import { salesScreens } from '../sales/sales.routes';
import { stockScreens } from '../stock/stock.routes';

/**
 * Every screen the route tables open, by name: the modules' own screens, and
 * the screens of modules still to be written. Each placeholder is swapped for
 * the real screen's loader when that screen is written, in its module's
 * routes file; the tables do not change.
 */
export const screens = {
  ...stockScreens,
  ...salesScreens,
  ...adminScreens,
  ...creditsScreens,
  ...accountingScreens,

  // Dashboards
  dashboard: placeholder('app-dashboard', 'Tableau de bord'),
  vetementDashboard: placeholder('app-vetement-dashboard', 'Tableau de bord'),
  carburantDashboard: placeholder('app-carburant-dashboard', 'Tableau de bord'),
  alimentationDashboard: placeholder('app-alimentation-dashboard', 'Tableau de bord'),
  telephonieDashboard: placeholder('app-telephonie-dashboard', 'Tableau de bord'),
  librairieDashboard: placeholder('app-librairie-dashboard', 'Tableau de bord'),

  // Cash, reports and customers
  caisseCloture: placeholder('app-caisse-cloture', 'Clôture Caisse & Billetage'),
  rapportsList: placeholder('app-rapports-list', 'Rapports Journaliers'),
  rapportGenerate: placeholder('app-rapport-generate', 'Générer un Rapport Journalier'),
  listClient: placeholder('app-list-client', 'Clients'),
  clientFidele: placeholder('app-client-fidele', 'Clients fidèles'),

  // Accounting and expenses
  expenseDashboard: placeholder('app-expense-dashboard', 'Gestion des dépenses'),
  expenseList: placeholder('app-expense-list', 'Dépenses'),
  expenseForm: placeholder('app-expense-form', 'Dépense'),

  // Shell
  accueil: {
    loadComponent: () => import('../core/shell/accueil/accueil').then((m) => m.Accueil),
  },
} satisfies Record<string, ScreenEntry>;
