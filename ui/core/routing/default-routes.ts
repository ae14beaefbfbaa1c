import type { Routes } from '@angular/router';

import { redirect, screenRoute, screens as s } from './screens';

const ALL = ['admin', 'admin1', 'gestionnaire', 'comptable', 'vendeur'];
const HOME = ['admin', 'gestionnaire', 'vendeur', 'comptable'];
const STOCK = ['admin', 'admin1', 'gestionnaire'];
const SELLERS = ['admin', 'admin1', 'gestionnaire', 'vendeur'];
const BOOKS = ['admin', 'admin1', 'comptable', 'gestionnaire'];
const MANAGERS = ['admin', 'gestionnaire'];
const OWNER = ['admin'];

/**
 * The shell's screens for a shop of no particular nature, with who may enter
 * each. Every nature table ends with this one, so it also serves whatever a
 * nature does not redefine. ("admin" in a list lets "admin1" in too.)
 */
export const defaultRoutes: Routes = [
  { ...screenRoute('', s.dashboard, { roles: HOME }), pathMatch: 'full' },
  screenRoute('accueil', s.dashboard, { roles: HOME }),

  {
    path: 'produits',
    loadComponent: s.prodIndex.loadComponent,
    children: [
      screenRoute('new', s.prodCreate, { roles: STOCK }),
      screenRoute('new/:id', s.prodCreate, { roles: STOCK }),
      screenRoute('list', s.prodList, { roles: ALL }),
      screenRoute('transferts', s.transfertList, { roles: SELLERS }),
      screenRoute('categories', s.catCreate, { roles: STOCK }),
      screenRoute('categorie/:id/edit', s.catCreate, { roles: STOCK }),
      screenRoute('categorie/:id/delete', s.catCreate, { roles: STOCK }),
      screenRoute('reappro', s.reapproIndex, { roles: ALL, permission: 'can_reappro' }),
      screenRoute('detail/:desc', s.prodDetail, { roles: ALL }),
      screenRoute('facture/:idVente', s.prodFacture, { roles: ALL }),
    ],
  },

  screenRoute('ventes/new', s.venteCreate, { roles: SELLERS }),
  screenRoute('ventes/new/:id', s.venteCreate, { roles: SELLERS }),
  screenRoute('vente/create', s.venteCreate, { roles: SELLERS }),
  screenRoute('vente/new', s.venteCreate, { roles: SELLERS }),
  screenRoute('ventes/historique', s.historique, { roles: ALL }),
  screenRoute('ventes/proformas', s.proformaList, { roles: ALL }),
  screenRoute('ventes/bordereaux', s.bordereauList, { roles: ALL }),
  screenRoute('ventes/bordereau/:id', s.creditDetail, { roles: ALL }),
  screenRoute('vente/bordereau/:id', s.creditDetail, { roles: ALL }),
  screenRoute('bordereau/:id', s.creditDetail, { roles: ALL }),
  redirect('ventes', 'ventes/historique'),
  redirect('vente', 'ventes/historique'),
  redirect('vente/historique', 'ventes/historique'),
  redirect('historique-ventes', 'ventes/historique'),
  redirect('vente/proformas', 'ventes/proformas'),
  redirect('proformas', 'ventes/proformas'),
  redirect('proforma', 'ventes/proformas'),
  redirect('vente/bordereaux', 'ventes/bordereaux'),
  redirect('bordereaux', 'ventes/bordereaux'),

  // The credit screens declare no roles: every signed-in user reaches them.
  screenRoute('credits/list', s.creditList),
  redirect('credits', 'credits/list'),
  screenRoute('credits/debtors', s.debtorList),
  screenRoute('credits/detail/:id', s.creditDetail),

  screenRoute('comptabilite/compta-ca', s.comptaCa, {
    roles: ['admin', 'admin1', 'comptable', 'gestionnaire', 'vendeur'],
    permission: 'can_view_ca',
  }),
  screenRoute('comptabilite/compta-facture', s.comptaFacture, { roles: ['admin', 'admin1', 'comptable', 'vendeur', 'gestionnaire'] }),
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
    children: [
      screenRoute('index', s.listClient, { roles: MANAGERS }),
      screenRoute('facture/:idVente', s.prodFacture, { roles: ['admin', 'gestionnaire', 'vendeur'] }),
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
