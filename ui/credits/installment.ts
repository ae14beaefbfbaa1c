import { grouped } from '../shared/amounts';
import { freshKey } from '../shared/idempotency';

/** How an installment is paid: the value sent is the text itself. */
export interface InstallmentMode {
  readonly label: string;
  readonly value: string;
}

/**
 * The modes of an installment, in their order. A function, not a constant: a
 * lazily loaded screen must not depend on the order in which the bundler
 * initialises shared modules.
 */
export function installmentModes(): readonly InstallmentMode[] {
  return [
    { label: '💵 Espèces (Cash)', value: 'Espèces' },
    { label: '📱 Mobile Money (Wave / Orange)', value: 'Mobile Money' },
    { label: '🏦 Virement Bancaire', value: 'Virement' },
    { label: '📝 Chèque', value: 'Chèque' },
  ];
}

/** The body of POST /credits/payments. */
export interface InstallmentRecord {
  readonly vente_id: number;
  readonly montant: number;
  readonly date_paiement: string;
  readonly mode_paiement: string;
  readonly notes: string;
  /** The same for every send of one installment: a repeated send is recorded once. */
  readonly idempotency_key: string;
}

/** A share of the balance, halves upward; null when there is no balance. */
export function shortcutAmount(balance: number, percent: number): number | null {
  if (!Number.isFinite(balance) || balance <= 0) return null;
  return Math.floor((balance * percent) / 100 + 0.5);
}

/** Why an amount cannot be sent, in the words the cashier reads; null when it can. */
export function installmentProblem(amount: number, balance: number): string | null {
  if (!Number.isFinite(amount) || amount <= 0) return 'Veuillez saisir un montant supérieur à 0';
  if (!Number.isInteger(amount)) return 'Le montant doit être un nombre entier de FCFA';
  if (amount > balance)
    return `Le versement ne peut pas dépasser le solde restant (${grouped(balance)} F)`;
  return null;
}

export function installmentRecord(
  venteId: number,
  fields: { amount: number; date: string; mode: string; notes: string },
  key: string,
  today: string,
): InstallmentRecord {
  return {
    vente_id: venteId,
    montant: fields.amount,
    date_paiement: fields.date.trim() === '' ? today : fields.date,
    mode_paiement: fields.mode,
    notes: fields.notes,
    idempotency_key: key,
  };
}

export function installmentDone(amount: number): string {
  return `Versement de ${grouped(amount)} F enregistré avec succès`;
}

/** A fresh key for one opening of the installment form. */
export function newIdempotencyKey(): string {
  return freshKey();
}
