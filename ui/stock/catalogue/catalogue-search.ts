import { categoryName, type ProductRecord } from './product-record';

/** Rows of a catalogue page. */
export const PAGE_SIZE = 10;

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

export function pageCount(total: number, size = PAGE_SIZE): number {
  return Math.max(1, Math.ceil(total / size));
}

/** The rows of a page (1-based), the page clamped to the list. */
export function pageOf<T>(items: readonly T[], page: number, size = PAGE_SIZE): T[] {
  const p = Math.min(Math.max(1, page), pageCount(items.length, size));
  return items.slice((p - 1) * size, p * size);
}

/** The number shown in a row: (page - 1) × size + index + 1. */
export function rowNumber(page: number, index: number, size = PAGE_SIZE): number {
  return (page - 1) * size + index + 1;
}

/**
 * The page buttons to draw: every page while they are few, else the first,
 * the last and those around the current one, with 0 for a gap. A catalogue
 * of thousands of pages would otherwise draw thousands of buttons whenever
 * the search is cleared.
 */
export function pageButtons(current: number, total: number, around = 2, maxAll = 9): number[] {
  if (total <= maxAll) return Array.from({ length: total }, (_, i) => i + 1);
  const from = Math.max(2, current - around);
  const to = Math.min(total - 1, current + around);
  const out = [1];
  if (from > 2) out.push(0);
  for (let n = from; n <= to; n++) out.push(n);
  if (to < total - 1) out.push(0);
  out.push(total);
  return out;
}
