import type { Route, Routes } from '@angular/router';

import type { AccessData } from '../core/session/gates/declared-access';
import { defaultRoutes } from './default-routes';

/**
 * Nature addresses whose default twin sits at another address. The pumps and
 * expiry alerts are read-only views of the catalogue, so they let in whoever
 * may read the product list.
 */
const TWIN_ADDRESS: Readonly<Record<string, string>> = {
  'produits/create': 'produits/new',
  'produits/edit/:id': 'produits/new/:id',
  historique: 'ventes/historique',
  'gestion-pompes': 'produits/list',
  'alertes-expiration': 'produits/list',
};

interface Entry {
  readonly route: Route;
  /** The address of the route's parent, "" or ending with "/". */
  readonly parent: string;
}

function flatten(routes: Routes, parent: string, into: Map<string, Entry>): Map<string, Entry> {
  for (const route of routes) {
    const path = route.path ?? '';
    const full = parent + path;
    if (route.children) flatten(route.children, path === '' ? parent : `${full}/`, into);
    // The first entry for an address is the one the router matches.
    else if (!into.has(full)) into.set(full, { route, parent });
  }
  return into;
}

let table: Map<string, Entry> | null = null;

/**
 * The roles and permission the default table declares for `address`,
 * following its redirects. An address with no default twin is a mistake in
 * the tables and fails when they are built, not when a user is let in.
 */
export function defaultAccess(address: string): AccessData {
  table ??= flatten(defaultRoutes, '', new Map());
  let current = TWIN_ADDRESS[address] ?? address;
  for (let hops = 0; hops < 5; hops++) {
    const entry = table.get(current);
    if (!entry) break;
    const to = entry.route.redirectTo;
    if (typeof to === 'string') {
      current = to.startsWith('/') ? to.slice(1) : entry.parent + to;
      continue;
    }
    const data = (entry.route.data ?? {}) as AccessData;
    return {
      ...(data.roles !== undefined ? { roles: data.roles } : {}),
      ...(data.permission !== undefined ? { permission: data.permission } : {}),
    };
  }
  throw new Error(`Aucun écran jumeau dans la table par défaut pour « ${address} »`);
}
