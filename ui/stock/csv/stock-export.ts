import {
  categoryName,
  purchaseCost,
  referenceText,
  sellingPrice,
  stockQuantity,
  stockState,
  type ProductRecord,
  type StockState,
} from '../../shared/product-record';
import { csvFile, csvLine } from './csv-writer';

export type ExportMode = 'en_stock' | 'catalogue_complet';

const STATE_TEXT: Record<StockState, string> = {
  rupture: 'Rupture',
  faible: 'Faible',
  'en stock': 'En stock',
};

export function exportHeader(unitLabel: string): string[] {
  return [
    'Référence',
    'Désignation',
    'Catégorie',
    `Stock Actuel (${unitLabel || 'Unités'})`,
    'Prix Achat (FCFA)',
    'Prix Vente (FCFA)',
    'Valeur Stock Achat (FCFA)',
    'Valeur Stock Vente (FCFA)',
    'Marge Potentielle (FCFA)',
    'Statut Stock',
  ];
}

export type StockExport =
  | {
      readonly kind: 'file';
      readonly fileName: string;
      readonly text: string;
      readonly count: number;
    }
  | { readonly kind: 'no-product' }
  | { readonly kind: 'nothing-in-stock' };

/**
 * The stock export of the loaded catalogue, in its order: every product, or
 * those with a quantity above 0. `today` is the UTC day "YYYY-MM-DD".
 */
export function stockExport(
  products: readonly ProductRecord[],
  unitLabel: string,
  mode: ExportMode,
  today: string,
): StockExport {
  if (products.length === 0) return { kind: 'no-product' };
  const kept = mode === 'en_stock' ? products.filter((p) => stockQuantity(p) > 0) : products;
  if (kept.length === 0) return { kind: 'nothing-in-stock' };
  const lines = new Array<string>(kept.length + 1);
  lines[0] = csvLine(exportHeader(unitLabel));
  for (let i = 0; i < kept.length; i++) {
    const p = kept[i];
    const q = stockQuantity(p);
    const a = purchaseCost(p);
    const v = sellingPrice(p);
    lines[i + 1] = csvLine([
      referenceText(p),
      p.nom,
      categoryName(p),
      q,
      a,
      v,
      q * a,
      q * v,
      q * v - q * a,
      STATE_TEXT[stockState(q)],
    ]);
  }
  return {
    kind: 'file',
    fileName: `inventaire_stock_${mode}_${today}.csv`,
    text: csvFile(lines),
    count: kept.length,
  };
}
