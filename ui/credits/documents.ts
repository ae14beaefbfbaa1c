import { stampOf } from '../shared/dates';
import type { CustomerFields } from './credit-file';

/** A proforma or a sale as the two document lists show it. */
export interface DocumentRow {
  readonly id: number | string;
  readonly date_vente?: string | null;
  readonly client?: CustomerFields | null;
  readonly client_nom?: string | null;
  readonly montant_total?: number | null;
  readonly surplus?: number | null;
  readonly detail_ventes?: readonly unknown[] | null;
  readonly type_paiement?: string | null;
  readonly statut?: string | null;
  readonly montant_restant?: number | null;
  readonly is_offline?: boolean;
}

/**
 * "PRO-2025-00042", "BL-2025-00042": the year of the sale, the id on five
 * digits (a longer id is kept whole); without a date, the current year.
 */
export function documentNumber(
  prefix: 'PRO' | 'BL',
  row: Pick<DocumentRow, 'id' | 'date_vente'>,
  now = new Date(),
): string {
  const year = stampOf(row.date_vente)?.year ?? now.getFullYear();
  return `${prefix}-${year}-${String(row.id).padStart(5, '0')}`;
}

/** The search of both lists: number, customer name or telephone, or the raw date text. */
export function documentMatches(row: DocumentRow, search: string): boolean {
  const text = search.trim().toLowerCase();
  if (text === '') return true;
  return (
    String(row.id).toLowerCase().includes(text) ||
    (row.client?.nom ?? '').toLowerCase().includes(text) ||
    (row.client?.telephone ?? '').toLowerCase().includes(text) ||
    (row.date_vente ?? '').toLowerCase().includes(text)
  );
}

export function isProformaRow(row: Pick<DocumentRow, 'statut' | 'type_paiement'>): boolean {
  return row.statut === 'proforma' || row.type_paiement === 'proforma';
}

/** " En Crédit " while a credit sale still owes something, else " Réglé ". */
export function settlementLabel(row: DocumentRow): string {
  const owes = Number(row.montant_restant ?? 0) > 0;
  return row.type_paiement === 'credit' && owes ? ' En Crédit ' : ' Réglé ';
}

export function lineCount(row: DocumentRow): number {
  return Array.isArray(row.detail_ventes) ? row.detail_ventes.length : 0;
}
