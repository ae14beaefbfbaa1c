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

/**
 * A loaded sale with what filtering reads, worked out once per load: with
 * fifty thousand sales, a keystroke must cost one substring test per sale,
 * not a date parse or a walk over its lines.
 */
export interface IndexedSale {
  readonly sale: HistorySale;
  /** Identifier, customer, seller and product names, lower-cased, one per line. */
  readonly key: string;
  readonly payment: string;
  readonly seller: string;
}

export function indexSales(sales: readonly HistorySale[]): IndexedSale[] {
  return sales.map((sale) => {
    const parts = [String(sale.id), sale.clientNom ?? '', sale.seller ?? ''];
    for (const line of sale.lines) parts.push(line.nom);
    return {
      sale,
      // The line break keeps a search from matching across two fields.
      key: parts.join('\n').toLowerCase(),
      payment: paymentOf(sale),
      seller: sale.seller ?? '',
    };
  });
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
export function filterSales(index: readonly IndexedSale[], f: HistoryFilters): HistorySale[] {
  const needle = f.search.trim().toLowerCase();
  const { start, end } = dayBounds(f.from, f.to);
  const hasStart = !Number.isNaN(start);
  const hasEnd = !Number.isNaN(end);
  const out: HistorySale[] = [];
  for (const entry of index) {
    const sale = entry.sale;
    if (needle && !entry.key.includes(needle)) continue;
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
export function sellersOf(index: readonly IndexedSale[]): string[] {
  const names = new Set<string>();
  for (const entry of index) if (entry.seller) names.add(entry.seller);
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
