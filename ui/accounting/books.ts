import { dayText, isoDay } from '../shared/dates';

/** One account of the chart, as the service answers it. */
export interface Account {
  readonly id: number;
  readonly numero: string;
  readonly libelle: string;
  readonly classe: number;
  readonly type: 'actif' | 'passif' | 'charge' | 'produit' | string;
  readonly sens_normal: 'debit' | 'credit' | string;
  readonly is_system: boolean;
}

export interface NewAccount {
  numero: string;
  libelle: string;
  classe: number;
  type: string;
  sens_normal: string;
}

export interface Journal {
  readonly id: number;
  readonly code: string;
  readonly libelle: string;
}

export interface EntryLine {
  readonly compte?: { numero?: string; libelle?: string } | null;
  readonly libelle?: string | null;
  readonly debit?: number | string | null;
  readonly credit?: number | string | null;
}

export interface Entry {
  readonly id?: number;
  readonly numero_piece?: string;
  readonly libelle?: string;
  readonly date_ecriture?: string;
  readonly journal?: { code?: string } | null;
  readonly source_type?: string | null;
  readonly lignes?: readonly EntryLine[];
}

export interface EntryBody {
  journal_code: string;
  date_ecriture: string;
  libelle: string;
  lignes: { compte_id: number; debit: number; credit: number; libelle: string }[];
  idempotency_key: string;
}

/** The period of a statement; a blank date is left out of the request. */
export interface Period {
  readonly date_debut?: string;
  readonly date_fin?: string;
}

export interface LedgerLine {
  readonly date?: string;
  readonly numero_piece?: string;
  readonly journal?: string;
  readonly libelle?: string;
  readonly debit?: number;
  readonly credit?: number;
  readonly solde_progressif?: number;
}

export interface LedgerAccount {
  readonly compte?: { id?: number; numero?: string; libelle?: string };
  readonly total_debit?: number;
  readonly total_credit?: number;
  readonly solde_final?: number;
  readonly mouvements?: readonly LedgerLine[];
}

export interface TrialRow {
  readonly numero?: string;
  readonly libelle?: string;
  readonly total_debit?: number;
  readonly total_credit?: number;
  readonly solde_debiteur?: number;
  readonly solde_crediteur?: number;
}

export interface TrialBalance {
  readonly comptes?: readonly TrialRow[];
  readonly totaux?: {
    readonly total_debit?: number;
    readonly total_credit?: number;
    readonly total_solde_debiteur?: number;
    readonly total_solde_crediteur?: number;
    readonly is_equilibree?: boolean;
  } | null;
}

export interface StatementLine {
  readonly numero?: string;
  readonly libelle?: string;
  readonly montant?: number;
  readonly net?: number;
}

export interface IncomeStatement {
  readonly total_produits?: number;
  readonly total_charges?: number;
  readonly resultat_net?: number;
  readonly statut_resultat?: string;
  readonly charges?: readonly StatementLine[];
  readonly produits?: readonly StatementLine[];
}

export interface BalanceSide {
  readonly total?: number;
  readonly immobilise?: readonly StatementLine[];
  readonly circulant?: readonly StatementLine[];
  readonly tresorerie?: readonly StatementLine[];
  readonly capitaux?: readonly StatementLine[];
}

export interface BalanceSheet {
  readonly actif?: BalanceSide;
  readonly passif?: BalanceSide;
  readonly equilibre?: boolean;
}

/** The classes of the chart, for the filter bar and the class selector. */
export const ACCOUNT_CLASSES: readonly { readonly classe: number; readonly nom: string }[] = [
  { classe: 1, nom: 'Ressources Durables' },
  { classe: 2, nom: 'Actif Immobilisé' },
  { classe: 3, nom: 'Stocks' },
  { classe: 4, nom: 'Tiers' },
  { classe: 5, nom: 'Trésorerie' },
  { classe: 6, nom: "Charges d'Exploitation" },
  { classe: 7, nom: "Produits d'Exploitation" },
  { classe: 8, nom: 'Hors Activités Ordinaires' },
];

export const ACCOUNT_TYPES: readonly { readonly value: string; readonly label: string }[] = [
  { value: 'actif', label: 'Actif' },
  { value: 'passif', label: 'Passif' },
  { value: 'charge', label: 'Charge' },
  { value: 'produit', label: 'Produit' },
];

/** A number the service sent, or 0 for anything unreadable. */
export function amountOf(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

/** "571 - Caisse", as the selectors list accounts and journals. */
export function optionLabel(code: string | undefined, title: string | undefined): string {
  return `${code ?? ''} - ${title ?? ''}`;
}

/** The side of a ledger balance: zero counts as a debit balance. */
export function balanceSide(solde: unknown): { side: 'Débiteur' | 'Créditeur'; amount: number } {
  const n = amountOf(solde);
  return n >= 0 ? { side: 'Débiteur', amount: n } : { side: 'Créditeur', amount: -n };
}

/**
 * The sheet's gap, shown only when the service says the sheet does not
 * balance; the verdict is the service's, even when the totals look equal.
 */
export function sheetGap(sheet: BalanceSheet | null): number | null {
  if (!sheet || sheet.equilibre !== false) return null;
  return Math.abs(amountOf(sheet.actif?.total) - amountOf(sheet.passif?.total));
}

/** The badge of the trial balance: nothing before the first answer carrying totals. */
export function trialVerdict(balance: TrialBalance | null): 'equilibree' | 'desequilibre' | null {
  if (!balance?.totaux) return null;
  return balance.totaux.is_equilibree ? 'equilibree' : 'desequilibre';
}

/**
 * The last line of the printed header: "Boutique : X • Période : A au B",
 * with "Origine" for an open start and today's date for an open end.
 */
export function periodLine(shop: string | null | undefined, period: Period, now: Date): string {
  const name = shop && shop.trim() !== '' ? shop : 'Ma Boutique';
  const from = period.date_debut && period.date_debut !== '' ? period.date_debut : 'Origine';
  const to = period.date_fin && period.date_fin !== '' ? period.date_fin : dayText(isoDay(now));
  return `Boutique : ${name} • Période : ${from} au ${to}`;
}

/** The period as sent: blank dates left out. */
export function periodOf(from: string, to: string): Period {
  return {
    ...(from.trim() !== '' ? { date_debut: from.trim() } : {}),
    ...(to.trim() !== '' ? { date_fin: to.trim() } : {}),
  };
}

/** "dd/MM/yyyy HH:mm" of the device's clock, as the printed headers stamp themselves. */
export function printedAt(now: Date): string {
  const two = (n: number) => String(n).padStart(2, '0');
  return `${two(now.getDate())}/${two(now.getMonth() + 1)}/${now.getFullYear()} ${two(now.getHours())}:${two(now.getMinutes())}`;
}
