import type { NetworkReportRow } from './shop-record';

/**
 * An amount in the shops list's format: the number with `decimals` decimals,
 * a blank between groups of three digits, then " F CFA".
 */
export function fcfa(value: number | null | undefined, decimals = 0): string {
  const n = Number.isFinite(value) ? (value as number) : 0;
  const [whole, fraction] = Math.abs(n).toFixed(decimals).split('.');
  const sign = n < 0 && Number(whole + (fraction ?? '')) !== 0 ? '-' : '';
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
  return `${sign}${grouped}${fraction !== undefined ? `,${fraction}` : ''} F CFA`;
}

/** The network's totals over the report rows; absent figures count as zero. */
export interface NetworkTotals {
  readonly revenue: number;
  readonly users: number;
}

export function networkTotals(rows: readonly NetworkReportRow[]): NetworkTotals {
  let revenue = 0;
  let users = 0;
  for (const row of rows) {
    revenue += Number(row.revenue) || 0;
    users += Number(row.users_count) || 0;
  }
  return { revenue, users };
}

/** "1 personnel", "3 personnels". */
export function staffCount(n: number): string {
  return `${n} personnel${n > 1 ? 's' : ''}`;
}
