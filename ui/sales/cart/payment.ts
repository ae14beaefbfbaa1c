export type TypePaiement = 'contant' | 'credit';
export type MoyenPaiement = 'especes' | 'wave' | 'orange_money' | 'moov_money' | 'carte' | 'credit';

export interface PaymentMethod {
  readonly value: MoyenPaiement;
  readonly label: string;
  /** A picture under assets, or null for a drawn icon. */
  readonly logo: string | null;
  readonly icon: string | null;
}

export const PAYMENT_METHODS: readonly PaymentMethod[] = [
  { value: 'especes', label: 'Espèces', logo: null, icon: 'payments' },
  { value: 'wave', label: 'Wave', logo: 'paiement/wave.png', icon: null },
  { value: 'orange_money', label: 'O. Money', logo: 'paiement/orange_money.png', icon: null },
  { value: 'moov_money', label: 'Moov Money', logo: 'paiement/moov_money.png', icon: null },
  { value: 'carte', label: 'Carte / Vir.', logo: 'paiement/carte_bancaire.png', icon: null },
  { value: 'credit', label: 'À Crédit', logo: null, icon: 'hourglass_empty' },
];

export const CASH_PRESETS = [1000, 2000, 5000, 10000, 20000, 50000] as const;

export interface PaymentState {
  readonly typePaiement: TypePaiement;
  readonly moyenPaiement: MoyenPaiement;
  readonly montantRecu: number;
}

/** A typed amount; empty or not a number counts as 0. */
export function amount(typed: string | number | null | undefined): number {
  if (typed === null || typed === undefined) return 0;
  const text = typeof typed === 'string' ? typed.trim() : typed;
  const n = text === '' ? 0 : Number(text);
  return Number.isFinite(n) ? n : 0;
}

/** Choosing a method; a cash-type one fills an empty amount received with the net total. */
export function setPaymentMethod(
  state: PaymentState,
  m: MoyenPaiement,
  montantTotal: number,
): PaymentState {
  if (m === 'credit') return { ...state, moyenPaiement: m, typePaiement: 'credit' };
  const montantRecu = state.montantRecu > 0 ? state.montantRecu : montantTotal;
  return { moyenPaiement: m, typePaiement: 'contant', montantRecu };
}

export function monnaieRendue(
  typePaiement: TypePaiement,
  montantRecu: number,
  montantTotal: number,
): number {
  if (typePaiement === 'credit') return 0;
  return Math.max(0, amount(montantRecu) - montantTotal);
}

export function resteAPayer(
  typePaiement: TypePaiement,
  montantAvance: number,
  montantTotal: number,
): number {
  if (typePaiement !== 'credit') return 0;
  return Math.max(0, montantTotal - amount(montantAvance));
}
