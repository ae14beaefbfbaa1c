import { hasPermission, parsePermissions } from '../session/roles';
import { StorageKeys, localStore } from '../session/storage-keys';

/**
 * Cost figures: the service leaves them out of its answers to a user
 * without `can_view_margins` (products and their stock, stock movements,
 * stock valuation).
 */
export const COST_FIELDS: ReadonlySet<string> = new Set([
  'prix_achat',
  'valeur_achat',
  'total_valeur_achat',
  'marge_brute_potentielle',
  'taux_marge_moyen',
]);

export interface ViewerRights {
  readonly canViewMargins: boolean;
}

/** What the signed-in user may see, from the session stored on the device. */
export function currentViewer(): ViewerRights {
  const role = localStore.get(StorageKeys.userRole);
  const permissions = parsePermissions(localStore.get(StorageKeys.userPermissions));
  return { canViewMargins: hasPermission(role, permissions, 'can_view_margins') };
}

function withoutKeys(value: unknown, hidden: ReadonlySet<string>): unknown {
  if (Array.isArray(value)) {
    let copy: unknown[] | null = null;
    for (let i = 0; i < value.length; i++) {
      const next = withoutKeys(value[i], hidden);
      if (next !== value[i]) (copy ??= value.slice())[i] = next;
    }
    return copy ?? value;
  }
  if (value === null || typeof value !== 'object') return value;
  const source = value as Record<string, unknown>;
  let copy: Record<string, unknown> | null = null;
  for (const key of Object.keys(source)) {
    if (hidden.has(key)) {
      copy ??= { ...source };
      delete copy[key];
      continue;
    }
    const next = withoutKeys(source[key], hidden);
    if (next !== source[key]) (copy ??= { ...source })[key] = next;
  }
  return copy ?? value;
}

/**
 * An answer as the service would give it to this user. The local database
 * is shared by everyone who signs in on the device: what a manager's reads
 * stored must not reach the next seller. Copies only what changes; the
 * stored records are never touched.
 */
export function forViewer<T>(answer: T, viewer: ViewerRights): T {
  return viewer.canViewMargins ? answer : (withoutKeys(answer, COST_FIELDS) as T);
}
