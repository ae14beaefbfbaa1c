/**
 * The offline store's shop: the stored shop id read as a number, or shop 1
 * when none usable is stored.
 */
export function shopScope(stored: string | null | undefined): number {
  if (stored === null || stored === undefined) return 1;
  const text = stored.trim();
  if (text === '' || text === 'null' || text === 'undefined') return 1;
  const id = Number(text);
  return Number.isFinite(id) && id !== 0 ? id : 1;
}

/** Entries of the current shop, and those that belong to no shop. */
export function inShop<T extends { readonly boutique_id?: unknown }>(
  entries: readonly T[],
  shop: number,
): T[] {
  return entries.filter((entry) => {
    const owner = entry.boutique_id;
    return owner === null || owner === undefined || owner === '' || Number(owner) === shop;
  });
}
