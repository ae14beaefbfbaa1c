import type { CartLine } from './cart-lines';
import type { CartTotals } from './cart-totals';
import { amount, monnaieRendue, type MoyenPaiement, type TypePaiement } from './payment';

export interface CustomerFields {
  readonly client_nom: string;
  readonly numero: string;
  readonly adresse: string;
}

export interface ProformaRecord {
  readonly produits: CartLine[];
  readonly montant_total: number;
  readonly date: string;
  readonly remise: number;
  readonly surplus: number;
  readonly client_nom: string;
  readonly client_numero: string;
  readonly adresse: string;
  readonly is_proforma: boolean;
}

export interface SaleRecord extends ProformaRecord {
  readonly type_paiement: TypePaiement;
  readonly moyen_paiement: MoyenPaiement;
  readonly montant_recu: number;
  readonly monnaie_rendue: number;
  readonly montant_avance: number;
}

export interface SalePayment {
  readonly typePaiement: TypePaiement;
  readonly moyenPaiement: MoyenPaiement;
  readonly montantRecu: number | string | null;
  readonly montantAvance: number | string | null;
}

function text(value: string | null | undefined): string {
  return (value ?? '').trim();
}

function common(totals: CartTotals, date: string, customer: CustomerFields, anonymous: string) {
  return {
    produits: totals.lines,
    montant_total: totals.montantTotal,
    date,
    remise: totals.reduction,
    surplus: totals.totalSurplus,
    client_nom: text(customer.client_nom) || anonymous,
    client_numero: customer.numero ?? '',
    adresse: customer.adresse ?? '',
  };
}

export function saleRecord(
  totals: CartTotals,
  date: string,
  customer: CustomerFields,
  payment: SalePayment,
): SaleRecord {
  // On credit no cash changes hands at the till beyond the advance, which has
  // its own field: an amount typed before switching to credit was never taken.
  const montantRecu = payment.typePaiement === 'credit' ? 0 : amount(payment.montantRecu);
  return {
    ...common(totals, date, customer, 'ANONYME'),
    type_paiement: payment.typePaiement,
    moyen_paiement: payment.moyenPaiement,
    montant_recu: montantRecu,
    monnaie_rendue: monnaieRendue(payment.typePaiement, montantRecu, totals.montantTotal),
    montant_avance: payment.typePaiement === 'credit' ? amount(payment.montantAvance) : 0,
    is_proforma: false,
  };
}

export function proformaRecord(
  totals: CartTotals,
  date: string,
  customer: CustomerFields,
): ProformaRecord {
  return { ...common(totals, date, customer, 'Anonyme'), is_proforma: true };
}

function two(n: number): string {
  return String(n).padStart(2, '0');
}

/** The default sale date: YYYY-MM-DD HH:MM:SS of the current UTC time. */
export function defaultSaleDate(now: Date): string {
  return (
    `${now.getUTCFullYear()}-${two(now.getUTCMonth() + 1)}-${two(now.getUTCDate())} ` +
    `${two(now.getUTCHours())}:${two(now.getUTCMinutes())}:${two(now.getUTCSeconds())}`
  );
}

/** dd/MM/yyyy of a sale date for its button. */
export function shownSaleDate(date: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(date);
  return m ? `${m[3]}/${m[2]}/${m[1]}` : date;
}
