import { grouped } from '../shared/amounts';
import { monthName, weekdayName } from '../shared/dates';

export type Period = 'day' | 'month' | 'year';
export type Metric = 'montant' | 'nombre';

/** The sales of a day, a month or a year, with the chart's points. */
export interface PeriodAggregate {
  readonly nombre: number;
  readonly total: number;
  readonly chart_labels: readonly string[];
  readonly chart_montant: readonly number[];
  readonly chart_nombre: readonly number[];
}

export interface Summary {
  readonly produit_count: number;
  readonly categorie_count: number;
  readonly total_stock: number;
  readonly annee_active: number | null;
}

export interface TopSeller {
  readonly produit?: {
    readonly id?: number;
    readonly nom?: string | null;
    readonly image?: string | null;
  } | null;
  readonly total_quantite?: number | null;
  readonly prix_unitaire?: number | null;
}

export interface RecentLine {
  readonly id: number;
  readonly produit?: {
    readonly nom?: string | null;
    readonly image?: string | null;
    readonly categorie?: { readonly nom?: string | null } | null;
    readonly config?: { readonly isbn?: string | null } | null;
  } | null;
  readonly quantite?: number | null;
  readonly prix_unitaire?: number | null;
}

export const PERIOD_NAMES: Readonly<Record<Period, string>> = {
  day: "Aujourd'hui",
  month: 'Ce mois',
  year: 'Cette année',
};

const DAY_AXIS = ['08:00', '10:00', '12:00', '14:00', '16:00', '18:00', '20:00'];
const MONTH_AXIS = Array.from({ length: 31 }, (_, i) => `J${i + 1}`);
const YEAR_AXIS = [
  'Jan',
  'Fév',
  'Mar',
  'Avr',
  'Mai',
  'Juin',
  'Juil',
  'Août',
  'Sep',
  'Oct',
  'Nov',
  'Déc',
];
const AXES: Readonly<Record<Period, readonly string[]>> = {
  day: DAY_AXIS,
  month: MONTH_AXIS,
  year: YEAR_AXIS,
};

/** A figure of an answer: a finite number, else 0. */
export function figure(v: unknown): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : 0;
}

const numbers = (v: unknown): number[] => (Array.isArray(v) ? v.map(figure) : []);

export const NO_SALES: PeriodAggregate = {
  nombre: 0,
  total: 0,
  chart_labels: [],
  chart_montant: [],
  chart_nombre: [],
};

/** The first element of a period answer; an empty or failed one is no sale. */
export function aggregateOf(answer: unknown): PeriodAggregate {
  const first = Array.isArray(answer) ? answer[0] : undefined;
  if (first === null || typeof first !== 'object') return NO_SALES;
  const a = first as Record<string, unknown>;
  return {
    nombre: figure(a['nombre']),
    total: figure(a['total']),
    chart_labels: Array.isArray(a['chart_labels']) ? a['chart_labels'].map(String) : [],
    chart_montant: numbers(a['chart_montant']),
    chart_nombre: numbers(a['chart_nombre']),
  };
}

export function summaryOf(answer: unknown): Summary | null {
  if (answer === null || typeof answer !== 'object' || Array.isArray(answer)) return null;
  const a = answer as Record<string, unknown>;
  const year = a['annee_active'];
  return {
    produit_count: figure(a['produit_count']),
    categorie_count: figure(a['categorie_count']),
    total_stock: figure(a['total_stock']),
    annee_active: typeof year === 'number' && Number.isInteger(year) && year > 0 ? year : null,
  };
}

export const EMPTY_SUMMARY: Summary = {
  produit_count: 0,
  categorie_count: 0,
  total_stock: 0,
  annee_active: null,
};

/** The average basket, to the nearest franc (halves up), 0 without sales. */
export function averageBasket(total: number, nombre: number): number {
  return total > 0 && nombre > 0 ? Math.floor(total / nombre + 0.5) : 0;
}

/** The greeting of the local hour. */
export function greeting(hour: number): string {
  if (hour < 12) return 'Bonjour';
  if (hour < 18) return 'Bon après-midi';
  return 'Bonsoir';
}

/** "Mardi 15 décembre 2026": the local date in full, its first letter in capitals. */
export function longFrenchDate(d: Date): string {
  const text = `${weekdayName(d.getDay())} ${d.getDate()} ${monthName(d.getMonth() + 1)} ${d.getFullYear()}`;
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** The role with a capital first letter ("Gestionnaire"). */
export function roleTitle(role: string | null | undefined): string {
  const r = (role ?? '').trim();
  return r === '' ? '' : r.charAt(0).toUpperCase() + r.slice(1);
}

/** The chart's points: the aggregate's own, or zeros on the period's fixed axis. */
export function chartSeries(
  aggregate: PeriodAggregate,
  period: Period,
  metric: Metric,
): { labels: string[]; values: number[] } {
  if (aggregate.chart_labels.length > 0) {
    const source = metric === 'montant' ? aggregate.chart_montant : aggregate.chart_nombre;
    return {
      labels: [...aggregate.chart_labels],
      values: aggregate.chart_labels.map((_, i) => source[i] ?? 0),
    };
  }
  const labels = [...AXES[period]];
  return { labels, values: labels.map(() => 0) };
}

export function seriesName(metric: Metric): string {
  return metric === 'montant' ? "Chiffre d'Affaires (FCFA)" : 'Nombre de Ventes';
}

/** A vertical tick of the turnover axis: thousands as "250k F", smaller values as they are. */
export function turnoverTick(value: number): string {
  return Math.abs(value) >= 1000 ? `${(value / 1000).toFixed(0)}k F` : String(value);
}

/** The tooltip line of a point. */
const FRENCH_DIGITS = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 0 });

export function tooltipText(value: number, metric: Metric): string {
  return metric === 'montant' ? ` ${FRENCH_DIGITS.format(value)} FCFA` : ` ${value} vente(s)`;
}

/** How full a top seller's bar is, in percent: 50 sold fill it. */
export function sellerBar(quantity: number | null | undefined): number {
  return Math.min((figure(quantity) / 50) * 100, 100);
}

/** Price × quantity of a line, grouped. */
export function lineTotal(l: { prix_unitaire?: number | null; quantite?: number | null }): string {
  return grouped(figure(l.prix_unitaire) * figure(l.quantite));
}

export function sellerTotal(s: TopSeller): string {
  return grouped(figure(s.prix_unitaire) * figure(s.total_quantite));
}

/** The list of an answer, a non-list as empty. */
export function listAnswer<T>(answer: unknown): T[] {
  return Array.isArray(answer) ? (answer as T[]) : [];
}

/** The roles that see the generic dashboard's content. */
export function seesDashboard(role: string | null | undefined): boolean {
  return ['admin', 'admin1', 'gestionnaire', 'comptable'].includes((role ?? '').toLowerCase());
}
