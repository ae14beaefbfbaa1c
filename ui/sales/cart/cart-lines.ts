import { numberOrNull, stockQuantity, type ProductRecord } from '../../shared/product-record';

export type PricingMode = 'detail' | 'gros';

/** One line of the cart; every field travels in the sale record. */
export interface CartLine {
  readonly produits: ProductRecord;
  readonly prix: number;
  readonly surplus_unitaire: number;
  readonly remise_unitaire: number;
  /** prix + surplus_unitaire: the discount is not taken off here. */
  readonly prix_vendu: number;
  readonly quantite: number;
  /** A unit amount (equal to prix_vendu), not the line total. */
  readonly montant: number;
}

/** What a cart change did, so the screen can say it. */
export type CartOutcome =
  | { readonly kind: 'added'; readonly nom: string }
  | { readonly kind: 'incremented' }
  | { readonly kind: 'insufficient' }
  | { readonly kind: 'out-of-stock' }
  | { readonly kind: 'limited'; readonly stock: number }
  | { readonly kind: 'changed' }
  | { readonly kind: 'removed' };

export interface CartChange {
  readonly lines: CartLine[];
  readonly outcome: CartOutcome;
}

/** A price that is missing or zero falls through to the next one. */
function positive(value: unknown): number | null {
  const n = numberOrNull(value);
  return n !== null && n !== 0 ? n : null;
}

/** Unit base price of a product in a pricing mode. */
export function getPrice(p: ProductRecord, mode: PricingMode): number {
  const own = mode === 'gros' ? positive(p.prix_master) : positive(p.prix_detail);
  return own ?? positive(p.stock?.prix_vente) ?? 0;
}

export function lineIndex(lines: readonly CartLine[], p: ProductRecord): number {
  return lines.findIndex((l) => l.produits.id === p.id);
}

function withQuantity(lines: readonly CartLine[], index: number, quantite: number): CartLine[] {
  const out = lines.slice();
  out[index] = { ...out[index], quantite };
  return out;
}

function removed(lines: readonly CartLine[], index: number): CartLine[] {
  return lines.filter((_, i) => i !== index);
}

/** Plus button: one more unit while the loaded stock allows it. */
export function addOne(lines: readonly CartLine[], index: number): CartChange {
  const line = lines[index];
  if (line.quantite < stockQuantity(line.produits)) {
    return {
      lines: withQuantity(lines, index, line.quantite + 1),
      outcome: { kind: 'incremented' },
    };
  }
  return { lines: lines.slice(), outcome: { kind: 'insufficient' } };
}

/** A click on a product: one more unit of its line, or a new line. */
export function addProduct(
  lines: readonly CartLine[],
  p: ProductRecord,
  mode: PricingMode,
): CartChange {
  const index = lineIndex(lines, p);
  if (index >= 0) return addOne(lines, index);
  if (stockQuantity(p) <= 0) return { lines: lines.slice(), outcome: { kind: 'out-of-stock' } };
  const prix = getPrice(p, mode);
  const line: CartLine = {
    produits: p,
    prix,
    surplus_unitaire: 0,
    remise_unitaire: 0,
    prix_vendu: prix,
    quantite: 1,
    montant: prix,
  };
  return { lines: [...lines, line], outcome: { kind: 'added', nom: p.nom } };
}

/** Minus button: the line goes when it would fall below 1. */
export function removeOne(lines: readonly CartLine[], index: number): CartChange {
  const q = lines[index].quantite - 1;
  if (q < 1) return { lines: removed(lines, index), outcome: { kind: 'removed' } };
  return { lines: withQuantity(lines, index, q), outcome: { kind: 'changed' } };
}

export function deleteLine(lines: readonly CartLine[], index: number): CartChange {
  return { lines: removed(lines, index), outcome: { kind: 'removed' } };
}

/** A typed quantity: empty or 0 or less removes the line; above the stock is cut to it. */
export function setQuantity(
  lines: readonly CartLine[],
  index: number,
  typed: string | number | null,
): CartChange {
  const text = typed === null ? '' : String(typed).trim();
  const q = text === '' ? 0 : Math.trunc(Number(text));
  if (!Number.isFinite(q) || q <= 0)
    return { lines: removed(lines, index), outcome: { kind: 'removed' } };
  const stock = stockQuantity(lines[index].produits);
  if (q > stock)
    return { lines: withQuantity(lines, index, stock), outcome: { kind: 'limited', stock } };
  return { lines: withQuantity(lines, index, q), outcome: { kind: 'changed' } };
}

/** Typed per-unit discount or surplus; a non-number counts as 0. */
export function withUnitAmount(
  lines: readonly CartLine[],
  index: number,
  field: 'remise_unitaire' | 'surplus_unitaire',
  typed: string | number,
): CartLine[] {
  const out = lines.slice();
  const n = Number(typed);
  out[index] = { ...out[index], [field]: Number.isFinite(n) ? n : 0 };
  return out;
}

/** Every line takes its base price from the new pricing mode. */
export function repriced(lines: readonly CartLine[], mode: PricingMode): CartLine[] {
  return lines.map((l) => {
    const prix = getPrice(l.produits, mode);
    const prix_vendu = prix + l.surplus_unitaire;
    return { ...l, prix, prix_vendu, montant: prix_vendu };
  });
}

/** Amount of a line as shown: (price + surplus − discount) × quantity. */
export function lineTotal(l: CartLine): number {
  return (l.prix + l.surplus_unitaire - l.remise_unitaire) * l.quantite;
}
