import { grouped } from '../shared/amounts';
import { stampOf, monthName, weekdayName } from '../shared/dates';
import { figure } from './billetage';
import type { DailyReport } from './day-shapes';

/**
 * The page buttons of the report list: five around the current page, moved
 * so that five show whenever there are five pages.
 */
export function reportPageButtons(current: number, last: number): number[] {
  const total = Math.max(1, last);
  let from = Math.max(1, current - 2);
  const to = Math.min(total, from + 4);
  from = Math.max(1, to - 4);
  return Array.from({ length: to - from + 1 }, (_, i) => from + i);
}

/**
 * The quick search over the loaded page: the raw day ("2025-01") or the
 * shop name, without case. It reads the stored text, not the French one
 * shown, so "janv" finds nothing.
 */
export function reportMatches(report: DailyReport, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (needle === '') return true;
  const day = String(report.date ?? '').toLowerCase();
  const shop = String(report.boutique?.nom ?? '').toLowerCase();
  return day.includes(needle) || shop.includes(needle);
}

/** "lundi 5 janvier 2025": a day as written in full, or "" without one. */
export function fullDayText(value: unknown): string {
  const s = stampOf(value);
  if (!s) return '';
  const weekday = weekdayName(new Date(Date.UTC(s.year, s.month - 1, s.day)).getUTCDay());
  return `${weekday} ${s.day} ${monthName(s.month)} ${s.year}`;
}

/** An amount of the list, in the shop's currency ("FCFA" when it names none). */
export function reportAmount(value: unknown, devise: unknown): string {
  const unit = typeof devise === 'string' && devise.trim() !== '' ? devise.trim() : 'FCFA';
  return `${grouped(figure(value))} ${unit}`;
}

/** Whether the day of the report was closed (counted cash stored). */
export function reportClosed(report: DailyReport): boolean {
  const counted = report.total_especes_physique;
  return report.statut_cloture === 'cloture' || (counted !== null && counted !== undefined);
}

/** The discrepancy badge of a closed day. */
export function discrepancyBadge(value: unknown): {
  text: string;
  kind: 'equal' | 'excess' | 'shortage';
} {
  const ecart = figure(value);
  if (ecart === 0) return { text: ' Équilibré (0 F) ', kind: 'equal' };
  if (ecart > 0) return { text: `+${grouped(ecart)} F`, kind: 'excess' };
  return { text: `${grouped(ecart)} F`, kind: 'shortage' };
}

/** The query of GET /rapports: dates only when set, the shop only when one is stored. */
export function reportQuery(
  page: number,
  start: string,
  end: string,
  boutiqueId: string | null,
): Record<string, string> {
  const query: Record<string, string> = { page: String(page) };
  if (start) query['start_date'] = start;
  if (end) query['end_date'] = end;
  const shop = (boutiqueId ?? '').trim();
  if (shop !== '' && shop !== 'null' && shop !== 'undefined') query['boutique_id'] = shop;
  return query;
}

/** The body of POST /rapports/generer: the shop as a number, left out when none is stored. */
export function generationRecord(
  day: string,
  boutiqueId: string | null,
): { date: string; boutique_id?: number } {
  const id = Number((boutiqueId ?? '').trim());
  return Number.isFinite(id) && id > 0 && (boutiqueId ?? '').trim() !== ''
    ? { date: day, boutique_id: id }
    : { date: day };
}

/** The text of a service's refusal, when it gave one. */
export function refusalMessage(failure: unknown): string | undefined {
  const body = (failure as { error?: unknown } | null)?.error;
  const message = (body as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message.trim() !== '' ? message : undefined;
}
