import { numberOrNull, type ProductRecord } from '../../shared/product-record';

export interface ReplenishmentLine {
  readonly produit_id: number;
  readonly produit: string;
  readonly quantite: number;
  readonly prix_achat: number;
  readonly prix_vente: number;
}

/** The typed text as a whole number in base 10 (decimals dropped), or null for nothing usable. */
export function receivedQuantity(text: string): number | null {
  const n = Number.parseInt(text, 10);
  return Number.isNaN(n) || n <= 0 ? null : n;
}

/**
 * The pending lines after typing `text` for `product`: one line per product,
 * in the order products were first given a quantity; nothing usable drops it.
 */
export function withTyped(
  lines: ReadonlyMap<number, ReplenishmentLine>,
  product: ProductRecord,
  text: string,
): Map<number, ReplenishmentLine> {
  const next = new Map(lines);
  const quantite = receivedQuantity(text);
  if (quantite === null) {
    next.delete(product.id);
    return next;
  }
  next.set(product.id, {
    produit_id: product.id,
    produit: product.nom,
    quantite,
    prix_achat: numberOrNull(product.stock?.prix_achat) ?? 0,
    prix_vente: numberOrNull(product.stock?.prix_vente) ?? 0,
  });
  return next;
}

/** The unit word of the replenishment table. */
export function replenishmentUnit(
  natureSlug: string | null | undefined,
  product: ProductRecord,
): string {
  if (natureSlug === 'carburant') return product.config?.['type_carburant'] ? 'Litres' : 'Barils';
  if (natureSlug === 'vetement') return 'Mètres';
  return 'unités';
}
