import type { ScreenEntry } from '../core/routing/screens';

const nature = () => import('./nature/nature-dashboards');

/** The home screens, by name; the route tables pick theirs from here. */
export const dashboardsScreens = {
  dashboard: {
    loadComponent: () => import('./dashboard/dashboard').then((m) => m.DashboardComponent),
  },
  vetementDashboard: { loadComponent: () => nature().then((m) => m.VetementDashboardComponent) },
  carburantDashboard: {
    loadComponent: () => nature().then((m) => m.CarburantDashboardComponent),
  },
  alimentationDashboard: {
    loadComponent: () => nature().then((m) => m.AlimentationDashboardComponent),
  },
  telephonieDashboard: {
    loadComponent: () => nature().then((m) => m.TelephonieDashboardComponent),
  },
  librairieDashboard: {
    loadComponent: () => nature().then((m) => m.LibrairieDashboardComponent),
  },
} satisfies Record<string, ScreenEntry>;
