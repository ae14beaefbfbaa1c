import { placeholder, type ScreenEntry } from '../core/routing/screens';
import { adminScreens } from '../admin/admin.routes';
import { creditsScreens } from '../credits/credits.routes';
import { dayScreens } from '../day/day.routes';
import { expensesScreens } from '../expenses/expenses.routes';
import { customersScreens } from '../customers/customers.routes';
import { dashboardsScreens } from '../dashboards/dashboards.routes';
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
  ...dayScreens,
  ...expensesScreens,
  ...customersScreens,
  ...dashboardsScreens,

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

  // Shell
  accueil: {
    loadComponent: () => import('../core/shell/accueil/accueil').then((m) => m.Accueil),
  },
} satisfies Record<string, ScreenEntry>;
