import type { Route, Routes } from '@angular/router';

import { natureMatch } from '../core/session/gates/gates';
import { NATURE_SLUGS, type NatureSlug } from '../core/shop/nature';
import { defaultRoutes } from './default-routes';
import { defaultAccess } from './default-access';
import { redirect, screenRoute, type ScreenEntry } from '../core/routing/screens';
import { screens as s } from './screens';

/** What sets one nature's table apart. */
interface NatureScreens {
  readonly home: ScreenEntry;
  readonly sale: ScreenEntry;
  readonly list: ScreenEntry;
  readonly form: ScreenEntry;
  /** The nature's own route, placed right after the home routes. */
  readonly extra?: { readonly path: string; readonly screen: ScreenEntry };
  /** Whether the product sheet is mounted under `produits/detail/:desc`. */
  readonly detail?: boolean;
}

const NATURE_SCREENS: Record<NatureSlug, NatureScreens> = {
  vetement: {
    home: s.vetementDashboard,
    sale: s.vetementVenteCreate,
    list: s.vetementProdList,
    form: s.vetementProdCreate,
  },
  carburant: {
    home: s.carburantDashboard,
    sale: s.carburantVenteCreate,
    list: s.carburantProdList,
    form: s.carburantProdCreate,
    extra: { path: 'gestion-pompes', screen: s.gestionPompes },
  },
  alimentation: {
    home: s.alimentationDashboard,
    sale: s.venteCreate,
    list: s.alimentationProdList,
    form: s.alimentationProdCreate,
    extra: { path: 'alertes-expiration', screen: s.alertesExpiration },
  },
  quincaillerie: {
    home: s.dashboard,
    sale: s.venteCreate,
    list: s.prodList,
    form: s.prodCreate,
    detail: true,
  },
  telephonie: {
    home: s.telephonieDashboard,
    sale: s.telephonieVenteCreate,
    list: s.telephonieProdList,
    form: s.telephonieProdCreate,
  },
  librairie: {
    home: s.librairieDashboard,
    sale: s.venteCreate,
    list: s.librairieProdList,
    form: s.librairieProdCreate,
  },
  accessoire: { home: s.dashboard, sale: s.venteCreate, list: s.prodList, form: s.prodCreate },
};

/**
 * A nature screen that lets in exactly whom its default twin lets in. The
 * declarations live in the default table alone; a nature entry only names
 * the screen it opens there.
 */
function twinRoute(prefix: string) {
  return (path: string, screen: ScreenEntry): Route =>
    screenRoute(path, screen, defaultAccess(prefix + path));
}

/**
 * One nature's table, always built in the same order. It ends with the whole
 * default table, so an address the nature does not redefine still reaches the
 * default screen.
 */
export function natureRoutes(slug: NatureSlug): Routes {
  const n = NATURE_SCREENS[slug];
  const top = twinRoute('');
  const product = twinRoute('produits/');
  const sale = twinRoute('vente/');
  const expense = twinRoute('expenses/');
  const customer = twinRoute('clients/');
  return [
    { ...top('', n.home), pathMatch: 'full' },
    top('accueil', n.home),
    ...(n.extra ? [top(n.extra.path, n.extra.screen)] : []),
    {
      path: 'produits',
      children: [
        product('list', n.list),
        product('create', n.form),
        product('new', n.form),
        product('edit/:id', n.form),
        ...(n.detail ? [product('detail/:desc', s.prodDetail)] : []),
        product('categories', s.catCreate),
        product('reappro', s.reapproIndex),
      ],
    },
    {
      path: 'vente',
      children: [
        sale('create', n.sale),
        sale('historique', s.historique),
        sale('proformas', s.proformaList),
        sale('bordereaux', s.bordereauList),
        sale('bordereau/:id', s.creditDetail),
      ],
    },
    // Shared sales routes.
    redirect('ventes', 'ventes/historique'),
    top('ventes/historique', s.historique),
    top('ventes/proformas', s.proformaList),
    top('ventes/bordereaux', s.bordereauList),
    top('ventes/bordereau/:id', s.creditDetail),
    top('proformas', s.proformaList),
    top('bordereaux', s.bordereauList),
    top('bordereau/:id', s.creditDetail),
    top('historique', s.historique),
    top('historique-ventes', s.historique),
    // Shared management routes.
    top('users/list', s.gestionPersonnel),
    top('users/new', s.userCreate),
    top('comptabilite/compta-ca', s.comptaCa),
    top('comptabilite/compta-facture', s.comptaFacture),
    top('comptabilite/compta-inventaire', s.comptaInventaire),
    top('comptabilite/plan-comptable', s.planComptable),
    top('comptabilite/journal', s.journal),
    top('comptabilite/grand-livre', s.grandLivre),
    top('comptabilite/balance', s.balance),
    top('comptabilite/compte-resultat', s.compteResultat),
    top('comptabilite/bilan', s.bilan),
    {
      path: 'expenses',
      children: [
        redirect('', 'dashboard'),
        expense('dashboard', s.expenseDashboard),
        expense('list', s.expenseList),
        expense('create', s.expenseForm),
        expense('edit/:id', s.expenseForm),
      ],
    },
    top('credits/list', s.creditList),
    top('rapports', s.rapportsList),
    top('rapports/generer', s.rapportGenerate),
    {
      path: 'clients',
      loadComponent: s.indexClient.loadComponent,
      children: [customer('index', s.listClient), customer('fidele', s.clientFidele)],
    },
    top('profils', s.profils),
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
    ...NATURE_SLUGS.map((slug): Route => ({
      path: '',
      canMatch: [natureMatch(slug)],
      children: tables.get(slug),
    })),
    ...defaultRoutes,
  ];
}
