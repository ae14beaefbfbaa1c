import type { Route, Routes } from '@angular/router';

import { natureMatch } from '../session/gates/gates';
import { NATURE_SLUGS, type NatureSlug } from '../shop/nature';
import { defaultRoutes } from './default-routes';
import { redirect, screenRoute, screens as s, type ScreenEntry } from './screens';

/** What sets one nature's table apart. */
interface NatureScreens {
  readonly home: ScreenEntry;
  readonly sale: ScreenEntry;
  readonly list: ScreenEntry;
  readonly form: ScreenEntry;
  /** The nature's own route, placed right after the home routes. */
  readonly extra?: Route;
  /** Whether the product sheet is mounted under `produits/detail/:desc`. */
  readonly detail?: boolean;
}

const NATURE_SCREENS: Record<NatureSlug, NatureScreens> = {
  vetement: { home: s.vetementDashboard, sale: s.vetementVenteCreate, list: s.vetementProdList, form: s.vetementProdCreate },
  carburant: {
    home: s.carburantDashboard,
    sale: s.carburantVenteCreate,
    list: s.carburantProdList,
    form: s.carburantProdCreate,
    extra: screenRoute('gestion-pompes', s.gestionPompes),
  },
  alimentation: {
    home: s.alimentationDashboard,
    sale: s.venteCreate,
    list: s.alimentationProdList,
    form: s.alimentationProdCreate,
    extra: screenRoute('alertes-expiration', s.alertesExpiration),
  },
  quincaillerie: { home: s.dashboard, sale: s.venteCreate, list: s.prodList, form: s.prodCreate, detail: true },
  telephonie: {
    home: s.telephonieDashboard,
    sale: s.telephonieVenteCreate,
    list: s.telephonieProdList,
    form: s.telephonieProdCreate,
  },
  librairie: { home: s.librairieDashboard, sale: s.venteCreate, list: s.librairieProdList, form: s.librairieProdCreate },
  accessoire: { home: s.dashboard, sale: s.venteCreate, list: s.prodList, form: s.prodCreate },
};

/**
 * One nature's table, always built in the same order; its entries declare
 * no roles. It ends with the whole default table, so an address the nature
 * does not redefine still reaches the default screen.
 */
export function natureRoutes(slug: NatureSlug): Routes {
  const n = NATURE_SCREENS[slug];
  return [
    { ...screenRoute('', n.home), pathMatch: 'full' },
    screenRoute('accueil', n.home),
    ...(n.extra ? [n.extra] : []),
    {
      path: 'produits',
      children: [
        screenRoute('list', n.list),
        screenRoute('create', n.form),
        screenRoute('new', n.form),
        screenRoute('edit/:id', n.form),
        ...(n.detail ? [screenRoute('detail/:desc', s.prodDetail)] : []),
        screenRoute('categories', s.catCreate),
        screenRoute('reappro', s.reapproIndex),
      ],
    },
    {
      path: 'vente',
      children: [
        screenRoute('create', n.sale),
        screenRoute('historique', s.historique),
        screenRoute('proformas', s.proformaList),
        screenRoute('bordereaux', s.bordereauList),
        screenRoute('bordereau/:id', s.creditDetail),
      ],
    },
    // Shared sales routes.
    redirect('ventes', 'ventes/historique'),
    screenRoute('ventes/historique', s.historique),
    screenRoute('ventes/proformas', s.proformaList),
    screenRoute('ventes/bordereaux', s.bordereauList),
    screenRoute('ventes/bordereau/:id', s.creditDetail),
    screenRoute('proformas', s.proformaList),
    screenRoute('bordereaux', s.bordereauList),
    screenRoute('bordereau/:id', s.creditDetail),
    screenRoute('historique', s.historique),
    screenRoute('historique-ventes', s.historique),
    // Shared management routes.
    screenRoute('users/list', s.gestionPersonnel),
    screenRoute('users/new', s.userCreate),
    screenRoute('comptabilite/compta-ca', s.comptaCa),
    screenRoute('comptabilite/compta-facture', s.comptaFacture),
    screenRoute('comptabilite/compta-inventaire', s.comptaInventaire),
    screenRoute('comptabilite/plan-comptable', s.planComptable),
    screenRoute('comptabilite/journal', s.journal),
    screenRoute('comptabilite/grand-livre', s.grandLivre),
    screenRoute('comptabilite/balance', s.balance),
    screenRoute('comptabilite/compte-resultat', s.compteResultat),
    screenRoute('comptabilite/bilan', s.bilan),
    {
      path: 'expenses',
      children: [
        redirect('', 'dashboard'),
        screenRoute('dashboard', s.expenseDashboard),
        screenRoute('list', s.expenseList),
        screenRoute('create', s.expenseForm),
        screenRoute('edit/:id', s.expenseForm),
      ],
    },
    screenRoute('credits/list', s.creditList),
    screenRoute('rapports', s.rapportsList),
    screenRoute('rapports/generer', s.rapportGenerate),
    screenRoute('clients/index', s.listClient),
    screenRoute('clients/fidele', s.clientFidele),
    screenRoute('profils', s.profils),
    ...defaultRoutes,
  ];
}

/**
 * The shell's children: the seven prefixes first (each serves its nature
 * whatever the current shop is), then for unprefixed addresses the table of
 * the current shop's nature, then the default table.
 */
export function shellRoutes(): Routes {
  const tables = new Map(NATURE_SLUGS.map((slug) => [slug, natureRoutes(slug)] as const));
  return [
    ...NATURE_SLUGS.map((slug): Route => ({ path: slug, children: tables.get(slug) })),
    ...NATURE_SLUGS.map((slug): Route => ({ path: '', canMatch: [natureMatch(slug)], children: tables.get(slug) })),
    ...defaultRoutes,
  ];
}
