import type { ScreenEntry } from '../core/routing/screens';

/** The customer screens, by name; the route tables pick theirs from here. */
export const customersScreens = {
  indexClient: {
    loadComponent: () => import('./index-client/index-client').then((m) => m.IndexClientComponent),
  },
  listClient: {
    loadComponent: () => import('./list-client/list-client').then((m) => m.ListClientComponent),
  },
  clientFidele: {
    loadComponent: () =>
      import('./client-fidele/client-fidele').then((m) => m.ClientFideleComponent),
  },
} satisfies Record<string, ScreenEntry>;
