import type { ScreenEntry } from '../core/routing/screens';

/** The credit screens, by name; the route tables pick theirs from here. */
export const creditsScreens = {
  creditList: {
    loadComponent: () => import('./credit-list/credit-list').then((m) => m.CreditList),
  },
  creditDetail: {
    loadComponent: () => import('./credit-detail/credit-detail').then((m) => m.CreditDetail),
  },
  debtorList: {
    loadComponent: () => import('./debtor-list/debtor-list').then((m) => m.DebtorList),
  },
} satisfies Record<string, ScreenEntry>;
