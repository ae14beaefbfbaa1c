import { grouped } from '../shared/amounts';

/** An expense as the service answers it. */
export interface Expense {
  readonly id: number;
  readonly type?: string | null;
  readonly montant?: unknown;
  /** Older answers name the amount so. */
  readonly amount?: unknown;
  readonly mode_paiement?: string | null;
  readonly beneficiaire?: string | null;
  readonly reference_piece?: string | null;
  readonly description?: string | null;
  readonly date?: string | null;
  readonly boutique_id?: string | number | null;
}

/** A page of expenses as the service pages them. */
export interface ExpensePage {
  readonly data: Expense[];
  readonly current_page: number;
  readonly last_page: number;
  readonly total: number;
}

/** Answer of GET /expenses/dashboard. */
export interface ExpenseDashboard {
  readonly total_year?: unknown;
  readonly monthly_evolution?: readonly { month?: unknown; total?: unknown }[] | null;
  readonly breakdown_by_type?: readonly { type?: unknown; total?: unknown }[] | null;
}

/** The kinds of expense, stored in lower case as listed. */
export function expenseTypes(): readonly string[] {
  return ['loyer', 'salaire', 'électricité', 'achat marchandise', 'transport', 'autres'];
}

export interface PaymentMethod {
  readonly code: string;
  readonly label: string;
  /** The list's badge; the title-cased code when the list has no badge of its own. */
  readonly badge: string;
}

/** How an expense is paid: the form's labels and the list's badges. */
export function paymentMethods(): readonly PaymentMethod[] {
  return [
    { code: 'especes', label: 'Espèces (Caisse physique)', badge: ' Espèces ' },
    { code: 'orange_money', label: 'Orange Money', badge: ' Orange M. ' },
    { code: 'moov_money', label: 'Moov Money', badge: ' Moov M. ' },
    { code: 'wave', label: 'Wave', badge: ' Wave ' },
    { code: 'cheque', label: 'Chèque Bancaire', badge: 'Cheque' },
    { code: 'virement', label: 'Virement Bancaire', badge: 'Virement' },
  ];
}

/** Each word with a capital initial ("achat marchandise" → "Achat Marchandise"). */
export function titleCase(text: unknown): string {
  if (typeof text !== 'string') return '';
  return text
    .split(/(\s+)/)
    .map((w) => (w.trim() === '' ? w : w.charAt(0).toUpperCase() + w.slice(1).toLowerCase()))
    .join('');
}

/** The list's payment badge: cash when no method is stored, none for an unknown one. */
export function methodBadge(code: unknown): string | null {
  if (code === null || code === undefined || code === '') return ' Espèces ';
  return paymentMethods().find((m) => m.code === code)?.badge ?? null;
}

/** The amount of an expense, under either name. */
export function expenseAmount(e: Pick<Expense, 'montant' | 'amount'>): number {
  const raw = e.montant ?? e.amount;
  const n = typeof raw === 'number' ? raw : Number(raw);
  return Number.isFinite(n) ? n : 0;
}

/** The question of the delete dialog. */
export function deleteQuestion(e: Expense): string {
  return ` Êtes-vous sûr de vouloir supprimer la dépense de ${grouped(expenseAmount(e))} FCFA (${e.type ?? ''}) ? Cette action est irréversible. `;
}

/** The form's fields, as typed. */
export interface ExpenseFields {
  readonly type: string;
  readonly date: string;
  /** As typed: "" while the field is empty. */
  readonly montant: number | string;
  readonly mode_paiement: string;
  readonly beneficiaire: string;
  readonly reference_piece: string;
  readonly description: string;
  readonly boutique_id: string;
}

/** A new expense: today's date (universal calendar day), no amount, paid in cash, the current shop. */
export function newExpenseFields(now: Date, boutiqueId: string | null): ExpenseFields {
  return {
    type: '',
    date: now.toISOString().slice(0, 10),
    montant: 0,
    mode_paiement: 'especes',
    beneficiaire: '',
    reference_piece: '',
    description: '',
    boutique_id: boutiqueId ?? '',
  };
}

/** The form filled from a stored expense. */
export function fieldsOf(e: Expense): ExpenseFields {
  const raw = e.montant ?? e.amount;
  return {
    type: e.type ?? '',
    date: (e.date ?? '').slice(0, 10),
    montant: raw === null || raw === undefined ? '' : expenseAmount(e),
    mode_paiement: e.mode_paiement || 'especes',
    beneficiaire: e.beneficiaire ?? '',
    reference_piece: e.reference_piece ?? '',
    description: e.description ?? '',
    boutique_id: e.boutique_id === null || e.boutique_id === undefined ? '' : String(e.boutique_id),
  };
}

export type ExpenseField = keyof ExpenseFields;

/**
 * What keeps the form from being sent, field by field (empty when it can
 * be). Amount 0 is a valid expense; a form without a current shop never is.
 */
export function expenseProblems(f: ExpenseFields): Partial<Record<ExpenseField, string>> {
  const problems: Partial<Record<ExpenseField, string>> = {};
  if (!expenseTypes().includes(f.type)) problems.type = 'Le type de dépense est obligatoire';
  if (!/^\d{4}-\d{2}-\d{2}$/.test(f.date)) problems.date = 'La date est obligatoire';
  const amount =
    typeof f.montant === 'number' ? f.montant : Number(String(f.montant).trim() || NaN);
  if (!Number.isFinite(amount)) problems.montant = 'Le montant est obligatoire';
  else if (amount < 0) problems.montant = 'Le montant ne peut pas être négatif';
  if (!paymentMethods().some((m) => m.code === f.mode_paiement))
    problems.mode_paiement = 'Le mode de règlement est obligatoire';
  const shop = f.boutique_id.trim();
  if (shop === '' || shop === 'null' || shop === 'undefined')
    problems.boutique_id = 'Aucune boutique sélectionnée';
  return problems;
}

/** The body of POST / PUT /expenses: the eight fields, the amount as a number. */
export interface ExpenseRecord {
  readonly type: string;
  readonly montant: number;
  readonly mode_paiement: string;
  readonly beneficiaire: string;
  readonly reference_piece: string;
  readonly description: string;
  readonly date: string;
  readonly boutique_id: string | number;
  readonly idempotency_key?: string;
}

export function expenseRecord(f: ExpenseFields): ExpenseRecord {
  const shop = f.boutique_id.trim();
  const shopId = /^\d+$/.test(shop) ? Number(shop) : shop;
  return {
    type: f.type,
    montant: Number(f.montant),
    mode_paiement: f.mode_paiement,
    beneficiaire: f.beneficiaire,
    reference_piece: f.reference_piece,
    description: f.description,
    date: f.date,
    boutique_id: shopId,
  };
}

/** The months of the curve. */
export function monthLabels(): readonly string[] {
  return ['Jan', 'Féb', 'Mar', 'Avr', 'Mai', 'Jun', 'Jul', 'Août', 'Sep', 'Oct', 'Nov', 'Déc'];
}

/** Twelve monthly totals, 0 where the answer names no expense. */
export function monthlySeries(evolution: ExpenseDashboard['monthly_evolution']): number[] {
  const slots = Array.from({ length: 12 }, () => 0);
  for (const m of evolution ?? []) {
    const month = Number(m?.month);
    const total = Number(m?.total);
    if (Number.isInteger(month) && month >= 1 && month <= 12 && Number.isFinite(total))
      slots[month - 1] = total;
  }
  return slots;
}

/** The slices of the breakdown, in the answer's order. */
export function breakdownSlices(breakdown: ExpenseDashboard['breakdown_by_type']): {
  labels: string[];
  totals: number[];
} {
  const labels: string[] = [];
  const totals: number[] = [];
  for (const b of breakdown ?? []) {
    const total = Number(b?.total);
    labels.push(typeof b?.type === 'string' ? b.type : String(b?.type ?? ''));
    totals.push(Number.isFinite(total) ? total : 0);
  }
  return { labels, totals };
}

/** The years of the selector: this one and the five before it, newest first. */
export function yearChoices(now: Date): number[] {
  const year = now.getFullYear();
  return Array.from({ length: 6 }, (_, i) => year - i);
}
