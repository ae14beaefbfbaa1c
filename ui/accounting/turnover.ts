import { amountOf } from './books';

export type TurnoverKind = 'annee' | 'mois' | 'trimestre' | 'dates';

/** What the turnover screen asks for. */
export interface TurnoverFilter {
  readonly year: number;
  readonly kind: TurnoverKind;
  /** 1 to 12. */
  readonly month: number;
  /** 1 to 4. */
  readonly quarter: number;
  readonly start: string;
  readonly end: string;
}

export interface TurnoverRow {
  readonly mois_num?: number;
  readonly qtv?: number;
  readonly ca?: number;
  readonly cout_achat?: number | null;
}

export interface TurnoverAnswer {
  readonly par_annee?: readonly { annee: number; is_active?: boolean }[];
  readonly annee_actuelle?: number;
  readonly par_mois?: readonly TurnoverRow[];
  readonly mois_global?: readonly TurnoverRow[];
  readonly annual_stats?: {
    readonly total_ca?: number;
    readonly total_qtv?: number;
    readonly total_benefice?: number;
    readonly total_cout_achat?: number;
    readonly taux_marge?: number;
  } | null;
}

export const MONTH_NAMES = [
  'Janvier',
  'Février',
  'Mars',
  'Avril',
  'Mai',
  'Juin',
  'Juillet',
  'Août',
  'Septembre',
  'Octobre',
  'Novembre',
  'Décembre',
];

export const QUARTERS: readonly { readonly q: number; readonly label: string }[] = [
  { q: 1, label: 'Jan - Mar' },
  { q: 2, label: 'Avr - Juin' },
  { q: 3, label: 'Juil - Sep' },
  { q: 4, label: 'Oct - Déc' },
];

const two = (n: number) => String(n).padStart(2, '0');

/** The month's name, "Inconnu" outside 1 to 12. */
export function monthLabel(month: unknown): string {
  const n = Number(month);
  return Number.isInteger(n) && n >= 1 && n <= 12 ? MONTH_NAMES[n - 1] : 'Inconnu';
}

export function yearBounds(year: number): { min: string; max: string } {
  return { min: `${year}-01-01`, max: `${year}-12-31` };
}

/** The first and last day of quarter q (1 to 4) of the year. */
export function quarterRange(year: number, q: number): { start: string; end: string } {
  const first = 3 * (q - 1) + 1;
  const last = 3 * q;
  const day = q === 1 || q === 4 ? 31 : 30;
  return { start: `${year}-${two(first)}-01`, end: `${year}-${two(last)}-${day}` };
}

/**
 * The filter moved to another year: dates outside it go back to its bounds
 * and a quarter is recomputed in it; the kind of filter stays.
 */
export function withYear(filter: TurnoverFilter, year: number): TurnoverFilter {
  const { min, max } = yearBounds(year);
  const inYear = (d: string) => d === '' || d.startsWith(`${year}-`);
  const moved = {
    ...filter,
    year,
    start: inYear(filter.start) ? filter.start : min,
    end: inYear(filter.end) ? filter.end : max,
  };
  return filter.kind === 'trimestre' ? { ...moved, ...quarterRange(year, filter.quarter) } : moved;
}

/** The query of one request: the year always, then what the kind of filter adds. */
export function turnoverQuery(filter: TurnoverFilter): Record<string, number | string> {
  const query: Record<string, number | string> = { annee: filter.year };
  if (filter.kind === 'mois') query['mois'] = filter.month;
  if ((filter.kind === 'trimestre' || filter.kind === 'dates') && filter.start && filter.end) {
    query['date_debut'] = filter.start;
    query['date_fin'] = filter.end;
  }
  return query;
}

/** A row's cost, profit and margin rate (one decimal, "0.0" without turnover). */
export function rowMargins(row: TurnoverRow): { cost: number; profit: number; rate: string } {
  const ca = amountOf(row.ca);
  const cost = amountOf(row.cout_achat ?? 0);
  const profit = ca - cost;
  const rate = ca > 0 ? ((profit / ca) * 100).toFixed(1) : '0.0';
  return { cost, profit, rate };
}

/** Twelve monthly points: the whole year's rows when there are some, else the table's. */
export function chartPoints(answer: TurnoverAnswer): number[] {
  const rows =
    answer.mois_global && answer.mois_global.length > 0 ? answer.mois_global : answer.par_mois;
  const points = new Array<number>(12).fill(0);
  for (const row of rows ?? []) {
    const m = Number(row.mois_num);
    if (Number.isInteger(m) && m >= 1 && m <= 12) points[m - 1] += amountOf(row.ca);
  }
  return points;
}

/** "150 000 FCFA" in the French CFA format of the chart's tooltips. */
export function cfaText(value: number): string {
  return new Intl.NumberFormat('fr-FR', {
    style: 'currency',
    currency: 'XOF',
    maximumFractionDigits: 0,
  }).format(value);
}
