import type { CartTotals } from './cart-totals';
import type { TypePaiement } from './payment';

/**
 * What the service refuses in a sale, told on the screen in the service's
 * own words before anything is sent: the cashier can then fix the field
 * instead of reading a bare "Erreur lors de la validation".
 */
export const SaleCheckTexts = {
  lineDiscount: (nom: string) => `La remise sur « ${nom} » dépasse son prix.`,
  totalDiscount: "La remise totale n'est pas valide.",
  advance: "L'avance ne peut pas dépasser le montant total",
} as const;

/** The first reason the service would refuse these amounts, or null when they hold. */
export function saleProblem(
  totals: CartTotals,
  payment?: { typePaiement: TypePaiement; montantAvance: number },
): string | null {
  for (const l of totals.lines) {
    if (l.remise_unitaire > l.prix + l.surplus_unitaire)
      return SaleCheckTexts.lineDiscount(String(l.produits.nom ?? ''));
  }
  // The net is shown as max(0, gross − discount): a larger discount would
  // silently read as a free sale.
  if (totals.reduction > totals.gross) return SaleCheckTexts.totalDiscount;
  if (payment?.typePaiement === 'credit' && payment.montantAvance > totals.montantTotal)
    return SaleCheckTexts.advance;
  return null;
}
