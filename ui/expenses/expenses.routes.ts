import type { ScreenEntry } from '../core/routing/screens';

/** The expense screens, by name; the route tables pick theirs from here. */
export const expensesScreens = {
  expenseDashboard: {
    loadComponent: () =>
      import('./expense-dashboard/expense-dashboard').then((m) => m.ExpenseDashboardScreen),
  },
  expenseList: {
    loadComponent: () => import('./expense-list/expense-list').then((m) => m.ExpenseList),
  },
  expenseForm: {
    loadComponent: () => import('./expense-form/expense-form').then((m) => m.ExpenseForm),
  },
} satisfies Record<string, ScreenEntry>;
