import { Routes } from '@angular/router';

import { shellRoutes } from '../routing/nature-routes';
import { screens } from '../routing/screens';
import { natureGate, permissionStatusGate, sessionRoleGate } from '../session/gates/gates';

/**
 * The interface's top-level routes, in matching order. Every screen inside
 * the shell passes the three gates on every navigation (the shell stays,
 * its gates run again).
 */
export const routes: Routes = [
  { path: 'login', loadComponent: () => import('../session/login/login').then((m) => m.Login) },
  {
    path: 'error',
    loadComponent: () => import('../error/error-generale/error-generale').then((m) => m.ErrorGenerale),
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
      import('../shop/boutique-selection/boutique-selection').then((m) => m.BoutiqueSelection),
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
