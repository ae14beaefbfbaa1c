import { isObject, numberOf } from './offline-values';
import type { Json, QueuedProduct } from './offline-types';

/** Temporary id (negative) to the id the service gave. */
export type IdPairs = ReadonlyMap<number, number>;

function mapped(value: unknown, pairs: IdPairs): number | null {
  const id = numberOf(value);
  return id === null ? null : (pairs.get(id) ?? null);
}

/**
 * A pending product whose category was created offline, pointed at the
 * category's real id (payload, local record and its embedded category).
 * Answers null when nothing changes.
 */
export function remapProductCategory(entry: QueuedProduct, pairs: IdPairs): QueuedProduct | null {
  const fromPayload = mapped(entry.payload.categorie_id, pairs);
  const fromRecord = mapped(entry.produit_obj['categorie_id'], pairs);
  const embedded = isObject(entry.produit_obj['categorie']) ? entry.produit_obj['categorie'] : null;
  const fromEmbedded = embedded ? mapped(embedded['id'], pairs) : null;
  if (fromPayload === null && fromRecord === null && fromEmbedded === null) return null;

  const record = { ...entry.produit_obj };
  if (fromRecord !== null) record['categorie_id'] = fromRecord;
  if (embedded && fromEmbedded !== null) record['categorie'] = { ...embedded, id: fromEmbedded };
  return {
    ...entry,
    payload: fromPayload !== null ? { ...entry.payload, categorie_id: fromPayload } : entry.payload,
    produit_obj: record,
  };
}

/**
 * A pending sale whose lines sell products created offline, pointed at the
 * products' real ids (each line's `produits.id` and its own `id`). Answers
 * null when nothing changes.
 */
export function remapSaleProducts<T extends Json>(sale: T, pairs: IdPairs): T | null {
  if (!Array.isArray(sale['produits'])) return null;
  let changed = false;
  const lines = (sale['produits'] as unknown[]).map((line) => {
    if (!isObject(line)) return line;
    const next: Json = { ...line };
    const product = isObject(line['produits']) ? line['produits'] : null;
    const productId = product ? mapped(product['id'], pairs) : null;
    if (product && productId !== null) next['produits'] = { ...product, id: productId };
    const lineId = mapped(line['id'], pairs);
    if (lineId !== null) next['id'] = lineId;
    if (productId === null && lineId === null) return line;
    changed = true;
    return next;
  });
  return changed ? { ...sale, produits: lines } : null;
}
