import type { ScreenEntry } from '../core/routing/screens';

/** The administration screens, by name; the route tables pick theirs from here. */
export const adminScreens = {
  boutiqueList: {
    loadComponent: () => import('./shops/boutique-list/boutique-list').then((m) => m.BoutiqueList),
  },
  shopManagerCreate: {
    loadComponent: () =>
      import('./shops/shop-manager-create/shop-manager-create').then((m) => m.ShopManagerCreate),
  },
  boutiqueDashboard: {
    loadComponent: () =>
      import('./shops/boutique-dashboard/boutique-dashboard').then((m) => m.BoutiqueDashboard),
  },
  natureManagement: {
    loadComponent: () =>
      import('./reference/nature-management/nature-management').then((m) => m.NatureManagement),
  },
  anneeCreate: {
    loadComponent: () => import('./reference/annee-create/annee-create').then((m) => m.AnneeCreate),
  },
  profils: { loadComponent: () => import('./people/profils/profils').then((m) => m.Profils) },
  gestionPersonnel: {
    loadComponent: () =>
      import('./people/gestion-personnel/gestion-personnel').then((m) => m.GestionPersonnel),
  },
  userCreate: {
    loadComponent: () => import('./people/user-create/user-create').then((m) => m.UserCreate),
  },
} satisfies Record<string, ScreenEntry>;
