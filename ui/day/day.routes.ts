import type { ScreenEntry } from '../core/routing/screens';

/** The cash-closing and daily-report screens, by name; the route tables pick theirs from here. */
export const dayScreens = {
  caisseCloture: {
    loadComponent: () => import('./caisse-cloture/caisse-cloture').then((m) => m.CaisseCloture),
  },
  rapportsList: {
    loadComponent: () => import('./rapports-list/rapports-list').then((m) => m.RapportsList),
  },
  rapportGenerate: {
    loadComponent: () =>
      import('./rapport-generate/rapport-generate').then((m) => m.RapportGenerate),
  },
} satisfies Record<string, ScreenEntry>;
