import type { ActivatedRouteSnapshot, RouterStateSnapshot } from '@angular/router';

import type { DeclaredAccess } from './gate-decisions';

/** Route data keys that declare who may enter a screen. */
export interface AccessData {
  readonly roles?: readonly string[];
  readonly permission?: string;
}

function hasComponent(route: ActivatedRouteSnapshot): boolean {
  const config = route.routeConfig;
  return !!config && (config.component !== undefined || config.loadComponent !== undefined);
}

/**
 * The roles and permission of the screen a navigation enters: its own, or
 * those of the parents that only group routes. A parent with a screen of its
 * own (the shell) does not lend its declarations to its children.
 */
export function declaredAccess(state: RouterStateSnapshot): DeclaredAccess {
  let route: ActivatedRouteSnapshot = state.root;
  while (route.firstChild) route = route.firstChild;

  let roles: readonly string[] | undefined;
  let permission: string | undefined;
  for (
    let current: ActivatedRouteSnapshot | null = route;
    current?.routeConfig;
    current = current.parent
  ) {
    if (current !== route && hasComponent(current)) break;
    const data = (current.routeConfig.data ?? {}) as AccessData;
    roles ??= data.roles;
    permission ??= data.permission;
  }
  return { roles, permission };
}
