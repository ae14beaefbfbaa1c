import type { Routes } from '@angular/router';

import { RoleSets } from '../core/routing/role-sets';
import { placeholder, redirect, screenRoute, type ScreenEntry } from '../core/routing/screens';

/** The sales screens, by name; the nature tables pick theirs from here. */
export const salesScreens = {
  venteCreate: {
    loadComponent: () => import('./vente-create/vente-create').then((m) => m.VenteCreate),
  },
  vetementVenteCreate: placeholder('app-vetement-vente-create', 'Nouvelle vente'),
  carburantVenteCreate: placeholder('app-carburant-vente-create', 'Nouvelle vente'),
  telephonieVenteCreate: placeholder('app-telephonie-vente-create', 'Nouvelle vente'),
  prodFacture: {
    loadComponent: () => import('./prod-facture/prod-facture').then((m) => m.ProdFacture),
  },
  historique: {
    loadComponent: () => import('./historique/historique').then((m) => m.Historique),
  },
  // Proformas and delivery notes share the credit file and its conversion.
  proformaList: {
    loadComponent: () =>
      import('../credits/proforma-list/proforma-list').then((m) => m.ProformaList),
  },
  bordereauList: {
    loadComponent: () =>
      import('../credits/bordereau-list/bordereau-list').then((m) => m.BordereauList),
  },
} satisfies Record<string, ScreenEntry>;

/**
 * The sales addresses of the default table, old spellings included. A
 * delivery note opens in the credit file, a screen of another module that the
 * app's route assembly hands in.
 */
export function salesRoutes(deliveryNote: ScreenEntry): Routes {
  const s = salesScreens;
  const { all, sellers } = RoleSets;
  return [
    screenRoute('ventes/new', s.venteCreate, { roles: sellers }),
    screenRoute('ventes/new/:id', s.venteCreate, { roles: sellers }),
    screenRoute('vente/create', s.venteCreate, { roles: sellers }),
    screenRoute('vente/new', s.venteCreate, { roles: sellers }),
    screenRoute('ventes/historique', s.historique, { roles: all }),
    screenRoute('ventes/proformas', s.proformaList, { roles: all }),
    screenRoute('ventes/bordereaux', s.bordereauList, { roles: all }),
    screenRoute('ventes/bordereau/:id', deliveryNote, { roles: all }),
    screenRoute('vente/bordereau/:id', deliveryNote, { roles: all }),
    screenRoute('bordereau/:id', deliveryNote, { roles: all }),
    redirect('ventes', 'ventes/historique'),
    redirect('vente', 'ventes/historique'),
    redirect('vente/historique', 'ventes/historique'),
    redirect('historique-ventes', 'ventes/historique'),
    redirect('vente/proformas', 'ventes/proformas'),
    redirect('proformas', 'ventes/proformas'),
    redirect('proforma', 'ventes/proformas'),
    redirect('vente/bordereaux', 'ventes/bordereaux'),
    redirect('bordereaux', 'ventes/bordereaux'),
  ];
}
