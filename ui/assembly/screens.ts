import type { ScreenEntry } from '../core/routing/screens';
import { accountingScreens } from '../accounting/accounting.routes';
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
  ...accountingScreens,

  // Shell
  accueil: {
    loadComponent: () => import('../core/shell/accueil/accueil').then((m) => m.Accueil),
  },
} satisfies Record<string, ScreenEntry>;
