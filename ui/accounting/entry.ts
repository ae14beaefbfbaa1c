import { grouped } from '../shared/amounts';
import type { EntryBody } from './books';

/** One line of the entry form: the account chosen (0 for none) and both sides as typed. */
export interface FormLine {
  readonly compte_id: number;
  readonly debit: string | number;
  readonly credit: string | number;
}

export interface EntryDraft {
  readonly journal_code: string;
  readonly date_ecriture: string;
  readonly libelle: string;
  readonly lignes: readonly FormLine[];
}

export interface EntryTotals {
  readonly debit: number;
  readonly credit: number;
  /** |debit − credit|. */
  readonly gap: number;
  readonly balanced: boolean;
}

export const EMPTY_LINE: FormLine = { compte_id: 0, debit: 0, credit: 0 };

/** The form at every opening: journal OD, today (UTC), no label, two empty lines. */
export function freshDraft(now: Date): EntryDraft {
  return {
    journal_code: 'OD',
    date_ecriture: now.toISOString().slice(0, 10),
    libelle: '',
    lignes: [EMPTY_LINE, EMPTY_LINE],
  };
}

/** A typed amount as a number; empty or unreadable text counts 0. */
export function typedAmount(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : 0;
  if (typeof value !== 'string' || value.trim() === '') return 0;
  const n = Number(value.trim().replace(',', '.'));
  return Number.isFinite(n) ? n : 0;
}

/** The sums of both sides; an entry balances when they differ by less than a centime. */
export function entryTotals(lines: readonly FormLine[]): EntryTotals {
  let debit = 0;
  let credit = 0;
  for (const line of lines) {
    debit += typedAmount(line.debit);
    credit += typedAmount(line.credit);
  }
  const gap = Math.abs(debit - credit);
  return { debit, credit, gap, balanced: gap < 0.01 };
}

/** Validation needs a balanced entry that moves something. */
export function canValidate(totals: EntryTotals): boolean {
  return totals.balanced && totals.debit > 0;
}

/** An amount with its grouping, and its centimes only when it has some. */
export function entryAmountText(value: number): string {
  const cents = Math.round(Math.abs(value) * 100) % 100;
  if (cents === 0) return grouped(value);
  const whole = grouped(Math.trunc(value));
  return `${whole},${String(cents).padStart(2, '0')}`;
}

/** The status under the lines: balanced, or the gap in FCFA. */
export function balanceStatus(totals: EntryTotals): string {
  return totals.balanced
    ? ' Écriture Équilibrée ✓ '
    : ` Écart : ${entryAmountText(totals.gap)} FCFA `;
}

/**
 * The body sent: every line as typed, amounts and accounts as numbers, each
 * line labelled with the entry's label. Lines without an account or with
 * both sides are the service's to refuse, with its own words.
 */
export function entryBody(draft: EntryDraft, idempotencyKey: string): EntryBody {
  return {
    journal_code: draft.journal_code,
    date_ecriture: draft.date_ecriture,
    libelle: draft.libelle,
    lignes: draft.lignes.map((line) => ({
      compte_id: Number(line.compte_id) || 0,
      debit: typedAmount(line.debit),
      credit: typedAmount(line.credit),
      libelle: draft.libelle,
    })),
    idempotency_key: idempotencyKey,
  };
}

/** What refuses a validation before anything is sent, or null. */
export function entryRefusal(
  draft: EntryDraft,
): { kind: 'error' | 'warning'; text: string } | null {
  if (!entryTotals(draft.lignes).balanced)
    return { kind: 'error', text: "L'écriture n'est pas équilibrée." };
  if (draft.libelle.trim() === '')
    return { kind: 'warning', text: "Veuillez renseigner le libellé de l'écriture." };
  return null;
}

/** A new key for one entry: retries of the same content reuse it, an edit makes a new one. */
export function newEntryKey(): string {
  const random = globalThis.crypto?.randomUUID?.();
  return random ?? `ecr-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}
