/** What a read address lists, which decides its offline answer. */
export type ReadTarget = 'produits' | 'categories' | 'clients' | 'historique' | 'other';

/** What a creation address makes, when the offline store can queue it. */
export type CreateTarget = 'vente' | 'produit' | 'categorie';

/** The path part of an address, without query, fragment or trailing "/". */
function pathOf(address: string): string {
  const cut = address.search(/[?#]/);
  const path = cut === -1 ? address : address.slice(0, cut);
  return path.replace(/\/+$/, '');
}

export function readTarget(address: string): ReadTarget {
  const path = pathOf(address);
  if (/\/(produits|reappro|stock)$/.test(path) && !path.includes('/trashed')) return 'produits';
  if (path.endsWith('/categories')) return 'categories';
  if (path.endsWith('/clients')) return 'clients';
  if (path.endsWith('/historique')) return 'historique';
  return 'other';
}

export function createTarget(address: string): CreateTarget | null {
  const path = pathOf(address);
  if (path.includes('/ventes') && !path.includes('/sync-offline')) return 'vente';
  if (path.endsWith('/produits')) return 'produit';
  if (path.endsWith('/categories')) return 'categorie';
  return null;
}

/** The last segment of an address (the id of a `getById`). */
export function lastSegment(address: string): string {
  const path = pathOf(address);
  return path.slice(path.lastIndexOf('/') + 1);
}
