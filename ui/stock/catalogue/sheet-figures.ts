import { numberOrNull, type ProductRecord } from '../../shared/product-record';

/** The cost and margin a product sheet may show; null where it shows the masked text. */
export interface SheetFigures {
  readonly cost: number | null;
  readonly margin: number | null;
}

/**
 * The service leaves the cost out of its answer for users who may not see
 * margins, even when they may see turnover: a missing cost is unknown, not
 * zero, and a margin computed from it would equal the whole price.
 */
export function sheetFigures(p: ProductRecord, financials: boolean): SheetFigures {
  const cost = financials ? numberOrNull(p.stock?.prix_achat) : null;
  if (cost === null) return { cost: null, margin: null };
  return { cost, margin: (numberOrNull(p.stock?.prix_vente) ?? 0) - cost };
}
