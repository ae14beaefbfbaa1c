import type { Route, Routes } from '@angular/router';

import { RoleSets } from '../core/routing/role-sets';
import { placeholder, screenRoute, type ScreenEntry } from '../core/routing/screens';

/** The catalogue and stock screens, by name; the nature tables pick theirs from here. */
export const stockScreens = {
  prodIndex: { loadComponent: () => import('./prod-index/prod-index').then((m) => m.ProdIndex) },
  prodList: { loadComponent: () => import('./prod-list/prod-list').then((m) => m.ProdList) },
  prodCreate: {
    loadComponent: () => import('./prod-create/prod-create').then((m) => m.ProdCreate),
  },
  prodDetail: {
    loadComponent: () => import('./prod-detail/prod-detail').then((m) => m.ProdDetail),
  },
  vetementProdList: placeholder('app-vetement-prod-list', 'Liste des produits'),
  vetementProdCreate: placeholder('app-vetement-prod-create', 'Nouveau produit'),
  carburantProdList: placeholder('app-carburant-prod-list', 'Liste des produits'),
  carburantProdCreate: placeholder('app-carburant-prod-create', 'Nouveau produit'),
  alimentationProdList: placeholder('app-alimentation-prod-list', 'Liste des produits'),
  alimentationProdCreate: placeholder('app-alimentation-prod-create', 'Nouveau produit'),
  telephonieProdList: placeholder('app-telephonie-prod-list', 'Liste des produits'),
  telephonieProdCreate: placeholder('app-telephonie-prod-create', 'Nouveau produit'),
  librairieProdList: placeholder('app-librairie-prod-list', 'Liste des produits'),
  librairieProdCreate: placeholder('app-librairie-prod-create', 'Nouveau produit'),
  catCreate: { loadComponent: () => import('./cat-create/cat-create').then((m) => m.CatCreate) },
  reapproIndex: {
    loadComponent: () => import('./reappro-index/reappro-index').then((m) => m.ReapproIndex),
  },
  transfertList: {
    loadComponent: () => import('./transferts/transfert-list').then((m) => m.TransfertList),
  },
  gestionPompes: placeholder('app-gestion-pompes', 'Gestion des pompes'),
  alertesExpiration: placeholder('app-alertes-expiration', 'Alertes Expiration'),
} satisfies Record<string, ScreenEntry>;

/**
 * The catalogue's addresses in the default table, under its tab bar. Screens
 * of other modules shown inside the catalogue (the invoice of a sale) come
 * from the app's route assembly, after the catalogue's own.
 */
export function stockRoutes(inside: Routes = []): Route {
  const s = stockScreens;
  return {
    path: 'produits',
    loadComponent: s.prodIndex.loadComponent,
    children: [
      screenRoute('new', s.prodCreate, { roles: RoleSets.stock }),
      screenRoute('new/:id', s.prodCreate, { roles: RoleSets.stock }),
      screenRoute('list', s.prodList, { roles: RoleSets.all }),
      screenRoute('transferts', s.transfertList, { roles: RoleSets.sellers }),
      screenRoute('categories', s.catCreate, { roles: RoleSets.stock }),
      screenRoute('categorie/:id/edit', s.catCreate, { roles: RoleSets.stock }),
      screenRoute('categorie/:id/delete', s.catCreate, { roles: RoleSets.stock }),
      screenRoute('reappro', s.reapproIndex, { roles: RoleSets.all, permission: 'can_reappro' }),
      screenRoute('detail/:desc', s.prodDetail, { roles: RoleSets.all }),
      ...inside,
    ],
  };
}
