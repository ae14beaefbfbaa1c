import type { ScreenEntry } from '../core/routing/screens';

/** The accounting screens, by name; the route tables pick theirs from here. */
export const accountingScreens = {
  comptaCa: {
    loadComponent: () => import('./compta-ca/compta-ca').then((m) => m.ComptaCa),
  },
  comptaFacture: {
    loadComponent: () => import('./compta-facture/compta-facture').then((m) => m.ComptaFacture),
  },
  comptaInventaire: {
    loadComponent: () =>
      import('./compta-inventaire/compta-inventaire').then((m) => m.ComptaInventaire),
  },
  planComptable: {
    loadComponent: () => import('./plan-comptable/plan-comptable').then((m) => m.PlanComptable),
  },
  journal: {
    loadComponent: () =>
      import('./journal-ecritures/journal-ecritures').then((m) => m.JournalEcritures),
  },
  grandLivre: {
    loadComponent: () => import('./grand-livre/grand-livre').then((m) => m.GrandLivre),
  },
  balance: {
    loadComponent: () =>
      import('./balance-generale/balance-generale').then((m) => m.BalanceGenerale),
  },
  compteResultat: {
    loadComponent: () => import('./compte-resultat/compte-resultat').then((m) => m.CompteResultat),
  },
  bilan: {
    loadComponent: () => import('./bilan/bilan').then((m) => m.Bilan),
  },
} satisfies Record<string, ScreenEntry>;
