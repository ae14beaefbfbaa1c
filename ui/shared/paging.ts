/** Rows of a list page. */
export const PAGE_SIZE = 10;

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
