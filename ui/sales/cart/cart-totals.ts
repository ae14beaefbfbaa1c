import type { CartLine } from './cart-lines';

export type RemiseType = 'montant' | 'pourcentage';

/** How the global discount is held between recomputations. */
export interface DiscountState {
  readonly remiseType: RemiseType;
  readonly remisePourcentage: number;
  /** The part of the total discount beyond the line discounts. */
  readonly extraReduction: number;
  /**
   * Set by the switch to percentage, which converts without recomputing:
   * the amounts stay as they were until the cart or the percentage changes.
   */
  readonly frozen?: boolean;
}

export const NO_DISCOUNT: DiscountState = {
  remiseType: 'montant',
  remisePourcentage: 0,
  extraReduction: 0,
};

/** The state after a change of the cart or of the percentage: amounts follow again. */
export function thawed(discount: DiscountState): DiscountState {
  return discount.frozen ? { ...discount, frozen: false } : discount;
}

export interface CartTotals {
  /** The lines with their amounts made consistent (negatives to 0, prix_vendu, montant). */
  readonly lines: CartLine[];
  readonly totalSurplus: number;
  readonly lineDiscounts: number;
  readonly gross: number;
  readonly extraReduction: number;
  readonly reduction: number;
  readonly montantTotal: number;
}

/** Nearest whole unit, halves upward. */
export function roundHalfUp(value: number): number {
  return Math.floor(value + 0.5);
}

function nonNegative(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) && n > 0 ? n : 0;
}

/** The percentage part of the discount: gross × percentage / 100, rounded. */
export function percentageAmount(gross: number, percentage: number): number {
  return roundHalfUp((gross * percentage) / 100);
}

export function calculateTotal(cart: readonly CartLine[], discount: DiscountState): CartTotals {
  const lines = cart.map((l) => {
    const surplus_unitaire = nonNegative(l.surplus_unitaire);
    const remise_unitaire = nonNegative(l.remise_unitaire);
    const prix_vendu = l.prix + surplus_unitaire;
    return { ...l, surplus_unitaire, remise_unitaire, prix_vendu, montant: prix_vendu };
  });
  let totalSurplus = 0;
  let lineDiscounts = 0;
  let gross = 0;
  for (const l of lines) {
    totalSurplus += l.surplus_unitaire * l.quantite;
    lineDiscounts += l.remise_unitaire * l.quantite;
    gross += l.prix_vendu * l.quantite;
  }
  // In percentage mode the extra part follows the cart; a percentage of 0
  // leaves the line discounts alone as the total.
  const extraReduction =
    discount.remiseType === 'pourcentage' && !discount.frozen
      ? Math.max(0, percentageAmount(gross, discount.remisePourcentage) - lineDiscounts)
      : nonNegative(discount.extraReduction);
  const reduction = lineDiscounts + extraReduction;
  return {
    lines,
    totalSurplus,
    lineDiscounts,
    gross,
    extraReduction,
    reduction,
    montantTotal: Math.max(0, gross - reduction),
  };
}

/** A typed total discount V: the extra part is what V adds to the line discounts. */
export function typedReduction(totals: CartTotals, typed: string | number): number {
  const v = Number(typed);
  return Math.max(0, (Number.isFinite(v) ? v : 0) - totals.lineDiscounts);
}

/** A typed or preset percentage, clamped to 0..100; a non-number counts as 0. */
export function clampPercentage(typed: string | number): number {
  const text = typeof typed === 'string' ? typed.trim() : typed;
  const n = text === '' ? 0 : Number(text);
  if (!Number.isFinite(n)) return 0;
  return Math.min(100, Math.max(0, n));
}

/** Switching to percentage: the current total discount as a percentage of the gross. */
export function percentageOf(totals: CartTotals): number {
  if (totals.gross <= 0 || totals.reduction <= 0) return 0;
  return Math.min(100, roundHalfUp((totals.reduction / totals.gross) * 100));
}

/** Switching between the two modes; back to amount keeps the extra part in force. */
export function switchRemiseType(
  discount: DiscountState,
  totals: CartTotals,
  to: RemiseType,
): DiscountState {
  if (to === discount.remiseType) return discount;
  if (to === 'pourcentage') {
    return {
      remiseType: to,
      remisePourcentage: percentageOf(totals),
      extraReduction: totals.extraReduction,
      frozen: true,
    };
  }
  return { ...discount, remiseType: to, extraReduction: totals.extraReduction, frozen: false };
}
