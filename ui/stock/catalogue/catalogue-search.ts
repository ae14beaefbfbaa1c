import { categoryName, type ProductRecord } from '../../shared/product-record';

/** A product with its search text lower-cased once, so that a keystroke only compares. */
export interface Searchable<T> {
  readonly item: T;
  readonly key: string;
}

/** The catalogue's search text: name, reference and category name. */
export function catalogueKey(p: ProductRecord): string {
  return `${p.nom ?? ''}\u0000${p.reference ?? ''}\u0000${categoryName(p)}`.toLowerCase();
}

/** The replenishment search also looks in the description. */
export function replenishmentKey(p: ProductRecord): string {
  return `${p.nom ?? ''}\u0000${p.description ?? ''}\u0000${p.categorie?.nom ?? ''}\u0000${p.reference ?? ''}`.toLowerCase();
}

export function indexed<T>(items: readonly T[], key: (item: T) => string): Searchable<T>[] {
  return items.map((item) => ({ item, key: key(item) }));
}

/** The items whose key holds the lower-cased text; the empty text keeps them all. */
export function search<T>(index: readonly Searchable<T>[], text: string): T[] {
  const needle = text.toLowerCase();
  if (needle === '') return index.map((e) => e.item);
  const found: T[] = [];
  for (const e of index) if (e.key.includes(needle)) found.push(e.item);
  return found;
}
