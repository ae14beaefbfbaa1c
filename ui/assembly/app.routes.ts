import { Routes } from '@angular/router';

import { natureGate, permissionStatusGate, sessionRoleGate } from '../core/session/gates/gates';
import { shellRoutes } from './nature-routes';
import { screens } from './screens';

/**
 * The interface's top-level routes, in matching order. Every screen inside
 * the shell passes the three gates on every navigation (the shell stays,
 * its gates run again).
 */
export const routes: Routes = [
  {
    path: 'login',
    loadComponent: () => import('../core/session/login/login').then((m) => m.Login),
  },
  {
    path: 'error',
    loadComponent: () =>
      import('../core/error/error-generale/error-generale').then((m) => m.ErrorGenerale),
  },
  {
    path: 'admin/natures',
    loadComponent: screens.natureManagement.loadComponent,
    canActivate: [sessionRoleGate, permissionStatusGate],
    data: { ...screens.natureManagement.data, roles: ['admin'] },
  },
  {
    path: 'admin/select-boutique',
    loadComponent: () =>
      import('../core/shop/boutique-selection/boutique-selection').then((m) => m.BoutiqueSelection),
    canActivate: [sessionRoleGate],
    data: { roles: ['admin', 'admin1'] },
  },
  {
    path: '',
    loadComponent: screens.accueil.loadComponent,
    canActivate: [sessionRoleGate, permissionStatusGate, natureGate],
    runGuardsAndResolvers: 'always',
    children: shellRoutes(),
  },
  { path: '**', redirectTo: 'error' },
];
