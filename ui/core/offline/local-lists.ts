import { isObject, numberOf } from './offline-values';
import type { Json, LocalCategory, LocalProduct } from './offline-types';

function absoluteId(record: { readonly id: unknown }): number {
  return Math.abs(numberOf(record.id) ?? 0);
}

/** Records made offline first, then by decreasing id (absolute for products). */
function byOfflineThenId<T extends { readonly id: unknown; readonly is_offline?: unknown }>(
  a: T,
  b: T,
  absolute: boolean,
): number {
  const offline = Number(b.is_offline === true) - Number(a.is_offline === true);
  if (offline !== 0) return offline;
  const ida = absolute ? absoluteId(a) : (numberOf(a.id) ?? 0);
  const idb = absolute ? absoluteId(b) : (numberOf(b.id) ?? 0);
  return idb - ida;
}

/**
 * The catalogue as the device knows it: the pending products' local records,
 * then the stored products not already listed.
 */
export function localProductList(
  pending: readonly LocalProduct[],
  stored: readonly LocalProduct[],
): LocalProduct[] {
  const seen = new Set(pending.map((p) => p.id));
  const list = [...pending, ...stored.filter((p) => !seen.has(p.id))];
  return list.sort((a, b) => byOfflineThenId(a, b, true));
}

export function localCategoryList(stored: readonly LocalCategory[]): LocalCategory[] {
  return [...stored].sort((a, b) => byOfflineThenId(a, b, false));
}

/** A listed product as it is stored: with a shop and a stock object. */
export function storedProduct(product: Json, shop: number): LocalProduct | null {
  if (
    numberOf(product['id']) === null &&
    (typeof product['id'] !== 'string' || product['id'] === '')
  )
    return null;
  const stock = isObject(product['stock']) ? product['stock'] : null;
  const boutique = product['boutique_id'] ?? stock?.['boutique_id'] ?? shop;
  return {
    ...product,
    id: product['id'] as number,
    boutique_id: boutique as number,
    stock: stock ?? {
      produit_id: product['id'],
      boutique_id: shop,
      quantite: product['quantite'] ?? 0,
      prix_vente: product['prix_vente'] ?? product['prix_detail'] ?? 0,
      prix_achat: product['prix_achat'] ?? 0,
    },
  };
}

export function storedCategory(category: Json, shop: number): LocalCategory | null {
  if (category['id'] === null || category['id'] === undefined || category['id'] === '') return null;
  return {
    ...category,
    id: category['id'] as number,
    boutique_id: (category['boutique_id'] ?? shop) as number,
  };
}
