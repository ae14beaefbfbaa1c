import { isObject, numberOf, roundQuantity } from './offline-values';
import type { Json, LocalProduct } from './offline-types';

/** One stock decrease that a queued sale asks for. */
export interface StockDecrease {
  readonly productId: number | string;
  readonly quantity: number;
}

/**
 * What each line of a sale takes from the local stock: the line's product
 * (`produits.id`, else the line's own `id`) and its quantity (else 1);
 * nothing for a proforma.
 */
export function stockDecreases(sale: Json): StockDecrease[] {
  // A proforma is a quote: nothing leaves the shelf.
  if (sale['is_proforma'] === true) return [];
  const lines = Array.isArray(sale['produits']) ? (sale['produits'] as unknown[]) : [];
  const decreases: StockDecrease[] = [];
  for (const line of lines) {
    if (!isObject(line)) continue;
    const product = isObject(line['produits']) ? line['produits'] : null;
    const id = product?.['id'] ?? line['id'];
    if (id === null || id === undefined || id === '') continue;
    const quantity = numberOf(line['quantite']) ?? 1;
    decreases.push({ productId: numberOf(id) ?? String(id), quantity });
  }
  return decreases;
}

function lowered(value: unknown, quantity: number): number {
  return Math.max(0, roundQuantity((numberOf(value) ?? 0) - quantity));
}

/** The product with both its stock quantity and its own quantity lowered, never below 0. */
export function lowerStock<T extends LocalProduct>(product: T, quantity: number): T {
  const next: T = { ...product, quantite: lowered(product.quantite, quantity) };
  if (isObject(product.stock))
    next.stock = { ...product.stock, quantite: lowered(product.stock['quantite'], quantity) };
  return next;
}
