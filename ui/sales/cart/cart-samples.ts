// Products, cart lines and discounts shared by the cart's tests.
import type { ProductRecord } from '../../shared/product-record';
import type { CartLine } from './cart-lines';
import {
  NO_DISCOUNT,
  calculateTotal,
  clampPercentage,
  typedReduction,
  type DiscountState,
} from './cart-totals';

export const product = (over: Partial<ProductRecord> = {}): ProductRecord => ({
  id: 1,
  nom: 'Savon Karité',
  prix_detail: 500,
  prix_master: 400,
  stock: { quantite: 3, prix_vente: 450 },
  ...over,
});

export function line(prix: number, quantite: number, remise = 0, surplus = 0, id = 1): CartLine {
  return {
    produits: product({ id }),
    prix,
    surplus_unitaire: surplus,
    remise_unitaire: remise,
    prix_vendu: prix + surplus,
    quantite,
    montant: prix + surplus,
  };
}

/** A percentage discount on the whole cart. */
export const pct = (p: number): DiscountState => ({
  remiseType: 'pourcentage',
  remisePourcentage: clampPercentage(p),
  extraReduction: 0,
});

/** A global discount typed as the amount to pay. */
export const amountOf = (lines: CartLine[], typed: number): DiscountState => ({
  ...NO_DISCOUNT,
  extraReduction: typedReduction(calculateTotal(lines, NO_DISCOUNT), typed),
});
