import { monthName, shortMonthName, weekdayName } from '../../shared/dates';
import type { HistorySale } from './history-row';

/** French thousands separator: the narrow no-break space. */
export const NNBSP = '\u202f';

/**
 * A number in French: groups of three digits joined by a narrow no-break
 * space, a comma before decimals (quantities in metres or litres), at most
 * three of them.
 */
export function frNumber(value: number): string {
  if (!Number.isFinite(value)) return '0';
  const rounded = Math.round(value * 1000) / 1000;
  const sign = rounded < 0 ? '-' : '';
  const [whole, fraction] = String(Math.abs(rounded)).split('.');
  const groupedWhole = whole.replace(/\B(?=(\d{3})+(?!\d))/g, NNBSP);
  return sign + groupedWhole + (fraction ? `,${fraction}` : '');
}

/** Whole FCFA in French grouping. */
export function frMoney(value: number): string {
  return frNumber(Math.round(value));
}

/** The reference of a row: the number on at least four digits; a pending sale's offline id as it is. */
export function reference(sale: HistorySale): string {
  return sale.offline ? String(sale.id) : String(sale.id).padStart(4, '0');
}

/** "05 janv. 2025"; the text as it came when it is no date. */
export function shortDate(sale: HistorySale): string {
  if (Number.isNaN(sale.time)) return sale.dateVente;
  const d = new Date(sale.time);
  return `${String(d.getDate()).padStart(2, '0')} ${shortMonthName(d.getMonth() + 1)} ${d.getFullYear()}`;
}

/** "dimanche 5 janvier 2025". */
export function fullDate(sale: HistorySale): string {
  if (Number.isNaN(sale.time)) return sale.dateVente;
  const d = new Date(sale.time);
  return `${weekdayName(d.getDay())} ${d.getDate()} ${monthName(d.getMonth() + 1)} ${d.getFullYear()}`;
}

/** The status column: the service's value, "VALIDÉ" when it sent none. */
export function statusText(sale: HistorySale): string {
  return sale.statut || 'VALIDÉ';
}

/** Year-month-day of a local date: the day fields' value. */
export function dayValue(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}
