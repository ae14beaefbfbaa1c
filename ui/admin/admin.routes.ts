import type { ScreenEntry } from '../core/routing/screens';

/** The administration screens, by name; the route tables pick theirs from here. */
export const adminScreens = {
  profils: { loadComponent: () => import('./people/profils/profils').then((m) => m.Profils) },
  gestionPersonnel: {
    loadComponent: () =>
      import('./people/gestion-personnel/gestion-personnel').then((m) => m.GestionPersonnel),
  },
  userCreate: {
    loadComponent: () => import('./people/user-create/user-create').then((m) => m.UserCreate),
  },
} satisfies Record<string, ScreenEntry>;
