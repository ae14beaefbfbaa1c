import { paymentOf, saleTime, type HistorySale } from './history-row';

/** The controls of the list, as the screen holds them. */
export interface HistoryFilters {
  /** Typed text, as typed. */
  readonly search: string;
  /** Year-month-day, or '' for no bound. */
  readonly from: string;
  readonly to: string;
  /** `statut` value, or '' for every status. */
  readonly statut: string;
  /** Payment as `paymentOf` names it, or '' for every payment. */
  readonly paiement: string;
  /** Seller's name, or '' for every seller. */
  readonly vendeur: string;
}

/** A loaded sale with what the non-text filters read, worked out once per load. */
export interface IndexedSale {
  readonly sale: HistorySale;
  readonly payment: string;
  readonly seller: string;
}

/**
 * The loaded list ready for filtering. With fifty thousand sales a keystroke
 * must not parse a date or walk the lines of every sale: the searchable text
 * of all sales (identifier, customer, seller, product names, lower-cased) is
 * one string, searched by the engine's own substring search from match to
 * match, and `starts` maps a match back to its sale.
 */
export interface SaleIndex {
  readonly entries: readonly IndexedSale[];
  readonly text: string;
  /** Where each sale's text starts in `text`, plus the end: entries.length + 1 offsets. */
  readonly starts: Int32Array;
}

/** Between two sales' texts and between fields: no typed search holds either. */
const SALE_BREAK = '\u0001';
const FIELD_BREAK = '\u0002';

export function indexSales(sales: readonly HistorySale[]): SaleIndex {
  const entries: IndexedSale[] = [];
  const keys: string[] = [];
  const starts = new Int32Array(sales.length + 1);
  let at = 0;
  sales.forEach((sale, i) => {
    const fields = [String(sale.id), sale.clientNom ?? '', sale.seller ?? ''];
    for (const line of sale.lines) fields.push(line.nom);
    const key = (fields.join(FIELD_BREAK) + SALE_BREAK).toLowerCase();
    starts[i] = at;
    at += key.length;
    keys.push(key);
    entries.push({ sale, payment: paymentOf(sale), seller: sale.seller ?? '' });
  });
  starts[sales.length] = at;
  return { entries, text: keys.join(''), starts };
}

/** The sales whose text holds `needle` (lower-cased, not blank), as a flag per sale. */
function textMatches(index: SaleIndex, needle: string): Uint8Array {
  const hit = new Uint8Array(index.entries.length);
  const { text, starts } = index;
  let sale = 0;
  let pos = text.indexOf(needle);
  while (pos !== -1) {
    // Matches come in order: the sale holding this one is at or after the last.
    while (starts[sale + 1] <= pos) sale++;
    hit[sale] = 1;
    pos = text.indexOf(needle, starts[sale + 1]);
  }
  return hit;
}

/** Start of a day and its last millisecond, local time; NaN for a blank or unreadable day. */
export function dayBounds(from: string, to: string): { start: number; end: number } {
  const start = from ? saleTime(from.slice(0, 10)) : Number.NaN;
  const endDay = to ? saleTime(to.slice(0, 10)) : Number.NaN;
  // The end day runs to 23:59:59.999; adding hours would be wrong on a day of clock change.
  const end = Number.isNaN(endDay) ? Number.NaN : new Date(endDay).setHours(23, 59, 59, 999);
  return { start, end };
}

/** The sales the controls keep, in the loaded order (pending sales stay first). */
export function filterSales(index: SaleIndex, f: HistoryFilters): HistorySale[] {
  const needle = f.search.trim().toLowerCase();
  const hits = needle ? textMatches(index, needle) : null;
  const { start, end } = dayBounds(f.from, f.to);
  const hasStart = !Number.isNaN(start);
  const hasEnd = !Number.isNaN(end);
  const out: HistorySale[] = [];
  const entries = index.entries;
  for (let i = 0; i < entries.length; i++) {
    if (hits && hits[i] === 0) continue;
    const entry = entries[i];
    const sale = entry.sale;
    // An undated sale cannot be placed in a period: a bound leaves it out.
    if (hasStart && !(sale.time >= start)) continue;
    if (hasEnd && !(sale.time <= end)) continue;
    if (f.statut && sale.statut !== f.statut) continue;
    if (f.paiement && entry.payment !== f.paiement) continue;
    if (f.vendeur && entry.seller !== f.vendeur) continue;
    out.push(sale);
  }
  return out;
}

/** The sellers named in the loaded list, sorted, for the seller control. */
export function sellersOf(index: SaleIndex): string[] {
  const names = new Set<string>();
  for (const entry of index.entries) if (entry.seller) names.add(entry.seller);
  return [...names].sort((a, b) => a.localeCompare(b, 'fr'));
}

/** Years, with their months and days, in which loaded sales fall (newest first). */
export interface YearGroup {
  readonly annee: number;
  readonly months: ReadonlyMap<number, ReadonlySet<number>>;
}

export function yearsOf(sales: readonly HistorySale[]): YearGroup[] {
  const years = new Map<number, Map<number, Set<number>>>();
  for (const sale of sales) {
    if (Number.isNaN(sale.time)) continue;
    const d = new Date(sale.time);
    const y = d.getFullYear();
    let months = years.get(y);
    if (!months) years.set(y, (months = new Map()));
    let days = months.get(d.getMonth() + 1);
    if (!days) months.set(d.getMonth() + 1, (days = new Set()));
    days.add(d.getDate());
  }
  return [...years.entries()]
    .sort((a, b) => b[0] - a[0])
    .map(([annee, months]) => ({ annee, months }));
}

/** The years of the `/anneeVente` answer (each with `annee`), newest first. */
export function fiscalYears(answer: readonly unknown[]): number[] {
  const out = new Set<number>();
  for (const row of answer) {
    const annee = Number((row as { annee?: unknown } | null)?.annee);
    if (Number.isInteger(annee) && annee > 0) out.add(annee);
  }
  return [...out].sort((a, b) => b - a);
}
