/** The stock of a product in the current shop, as the service embeds it. */
export interface StockRecord {
  readonly id?: number;
  readonly produit_id?: number;
  readonly boutique_id?: number;
  readonly quantite?: number | string | null;
  readonly prix_vente?: number | string | null;
  readonly prix_achat?: number | string | null;
  readonly date_reapprovisionnement?: string | null;
  readonly description?: string | null;
  readonly updated_at?: string | null;
}

/** One stock movement on a product sheet. */
export interface MovementRecord {
  readonly date?: string | null;
  readonly created_at?: string | null;
  readonly type?: string | null;
  readonly quantite?: number | string | null;
  readonly user?: { readonly name?: string | null } | null;
  readonly description?: string | null;
}

export interface CategoryRecord {
  readonly id: number;
  readonly nom: string;
  readonly description?: string | null;
  readonly boutique_id?: number | string | null;
  readonly created_at?: string | null;
  readonly updated_at?: string | null;
  readonly deleted_at?: string | null;
  readonly offline_id?: string;
  readonly is_offline?: boolean;
}

export interface ProductRecord {
  readonly id: number;
  readonly offline_id?: string;
  readonly is_offline?: boolean;
  readonly boutique_id?: number;
  readonly nom: string;
  readonly reference?: string | null;
  readonly code_barre?: string | null;
  readonly description?: string | null;
  readonly categorie_id?: number | null;
  readonly categorie?: { readonly id?: number; readonly nom?: string | null } | null;
  readonly prix_vente?: number | string | null;
  readonly prix_achat?: number | string | null;
  readonly prix_detail?: number | string | null;
  readonly prix_master?: number | string | null;
  readonly quantite?: number | string | null;
  readonly image?: string | null;
  readonly config?: Record<string, unknown> | null;
  readonly date_achat?: string | null;
  readonly created_at?: string | null;
  readonly updated_at?: string | null;
  readonly stock?: StockRecord | null;
  readonly inventaires?: readonly MovementRecord[];
}

/** A number from the service's value, or null when there is none. */
export function numberOrNull(value: unknown): number | null {
  if (value === null || value === undefined || value === '') return null;
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : null;
}

/** The stock quantity of the shop: the stock object's, else 0. */
export function stockQuantity(p: ProductRecord): number {
  return numberOrNull(p.stock?.quantite) ?? 0;
}

/** The price in force: the stock's, then the retail price, then the product's price. */
export function sellingPrice(p: ProductRecord): number {
  return (
    numberOrNull(p.stock?.prix_vente) ??
    numberOrNull(p.prix_detail) ??
    numberOrNull(p.prix_vente) ??
    0
  );
}

/** The cost in force: the stock's, then the product's. */
export function purchaseCost(p: ProductRecord): number {
  return numberOrNull(p.stock?.prix_achat) ?? numberOrNull(p.prix_achat) ?? 0;
}

export type StockState = 'rupture' | 'faible' | 'en stock';

/** Low stock is 5 or less, inclusive. */
export const LOW_STOCK = 5;

export function stockState(quantity: number): StockState {
  if (quantity <= 0) return 'rupture';
  return quantity <= LOW_STOCK ? 'faible' : 'en stock';
}

/** "Ref: " text of a row: the reference, else the product's id. */
export function referenceText(p: ProductRecord): string {
  const ref = p.reference ?? '';
  return ref === '' ? `#PROD-${p.id}` : ref;
}

export function categoryName(p: ProductRecord): string {
  return p.categorie?.nom || 'Général';
}
