import type { Routes } from '@angular/router';

import { RoleSets } from '../core/routing/role-sets';
import { redirect, screenRoute } from '../core/routing/screens';
import { salesRoutes } from '../sales/sales.routes';
import { stockRoutes } from '../stock/stock.routes';
import { screens as s } from './screens';

const { all: ALL, home: HOME, books: BOOKS, managers: MANAGERS, owner: OWNER } = RoleSets;

/**
 * The shell's screens for a shop of no particular nature, with who may enter
 * each. Every nature table ends with this one, so it also serves whatever a
 * nature does not redefine. ("admin" in a list lets "admin1" in too.)
 */
export const defaultRoutes: Routes = [
  { ...screenRoute('', s.dashboard, { roles: HOME }), pathMatch: 'full' },
  screenRoute('accueil', s.dashboard, { roles: HOME }),

  stockRoutes([screenRoute('facture/:idVente', s.prodFacture, { roles: ALL })]),

  ...salesRoutes(s.creditDetail),

  // The credit screens declare no roles: every signed-in user reaches them.
  screenRoute('credits/list', s.creditList),
  redirect('credits', 'credits/list'),
  screenRoute('credits/debtors', s.debtorList),
  screenRoute('credits/detail/:id', s.creditDetail),

  screenRoute('comptabilite/compta-ca', s.comptaCa, {
    roles: ['admin', 'admin1', 'comptable', 'gestionnaire', 'vendeur'],
    permission: 'can_view_ca',
  }),
  screenRoute('comptabilite/compta-facture', s.comptaFacture, {
    roles: ['admin', 'admin1', 'comptable', 'vendeur', 'gestionnaire'],
  }),
  screenRoute('comptabilite/compta-inventaire', s.comptaInventaire, { roles: BOOKS }),
  screenRoute('comptabilite/plan-comptable', s.planComptable, { roles: BOOKS }),
  screenRoute('comptabilite/journal', s.journal, { roles: BOOKS }),
  screenRoute('comptabilite/grand-livre', s.grandLivre, { roles: BOOKS }),
  screenRoute('comptabilite/balance', s.balance, { roles: BOOKS }),
  screenRoute('comptabilite/compte-resultat', s.compteResultat, { roles: BOOKS }),
  screenRoute('comptabilite/bilan', s.bilan, { roles: BOOKS }),

  {
    path: 'expenses',
    children: [
      redirect('', 'dashboard'),
      screenRoute('dashboard', s.expenseDashboard, { roles: MANAGERS }),
      screenRoute('list', s.expenseList, { roles: MANAGERS }),
      screenRoute('create', s.expenseForm, { roles: MANAGERS }),
      screenRoute('edit/:id', s.expenseForm, { roles: MANAGERS }),
    ],
  },

  {
    path: 'clients',
    loadComponent: s.indexClient.loadComponent,
    data: { roles: MANAGERS },
    children: [
      screenRoute('index', s.listClient, { roles: MANAGERS }),
      screenRoute('facture/:idVente', s.prodFacture, {
        roles: ['admin', 'gestionnaire', 'vendeur'],
      }),
      screenRoute('fidele', s.clientFidele, { roles: MANAGERS }),
    ],
  },

  screenRoute('annee', s.anneeCreate, { roles: OWNER }),
  screenRoute('profils', s.profils, { roles: HOME }),
  screenRoute('users/list', s.gestionPersonnel, { roles: MANAGERS }),
  screenRoute('users/new', s.userCreate, { roles: OWNER }),
  screenRoute('users/new/:id', s.userCreate, { roles: OWNER }),
  screenRoute('boutiques', s.boutiqueList, { roles: OWNER }),
  screenRoute('boutiques/initialization', s.shopManagerCreate, { roles: OWNER }),
  screenRoute('boutiques/:id', s.boutiqueDashboard, { roles: OWNER }),
  screenRoute('caisse/cloture', s.caisseCloture, { roles: ['admin', 'gestionnaire', 'vendeur'] }),
  redirect('caisse', 'caisse/cloture'),
  screenRoute('rapports/cloture', s.caisseCloture, { roles: ['admin', 'gestionnaire', 'vendeur'] }),
  screenRoute('rapports', s.rapportsList, { roles: MANAGERS }),
  screenRoute('rapports/generer', s.rapportGenerate, { roles: MANAGERS }),
];
