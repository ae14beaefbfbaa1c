/** Reasons for a stock adjustment: the value sent and the label shown. */
export const ADJUSTMENT_REASONS: readonly { readonly value: string; readonly label: string }[] = [
  { value: 'Inventaire périodique', label: 'Inventaire périodique (Comptage physique)' },
  { value: 'Casse / Avarie', label: 'Casse ou avarie en rayon / réserve' },
  { value: 'Vol / Perte non expliquée', label: 'Vol ou perte non expliquée' },
  { value: 'Périmé / Rebut', label: 'Article périmé ou mis au rebut' },
  { value: 'Erreur de saisie initiale', label: "Correction d'erreur de saisie antérieure" },
  { value: 'Autre motif', label: 'Autre motif de régularisation' },
];

export interface AdjustmentBody {
  readonly produit_id: number;
  readonly quantite_physique: number;
  readonly motif: string;
  readonly note: string | null;
  /** A count is absolute: sent again after a sale, it would undo that sale. */
  readonly idempotency_key: string;
}

/** A step of the counted quantity never goes below 0. */
export function stepCount(current: number, step: number): number {
  return Math.max(0, (Number.isFinite(current) ? current : 0) + step);
}

export interface AdjustmentGap {
  readonly difference: number;
  readonly label: string;
  /** "+" for a surplus, "-" for a loss, "" when conforming. */
  readonly sign: '+' | '-' | '';
  /** |difference × cost|, whole FCFA. */
  readonly impact: number;
}

export function adjustmentGap(counted: number, theoretical: number, cost: number): AdjustmentGap {
  const difference = counted - theoretical;
  if (difference > 0)
    return {
      difference,
      label: 'Surplus physique constaté :',
      sign: '+',
      impact: Math.round(Math.abs(difference * cost)),
    };
  if (difference < 0)
    return {
      difference,
      label: 'Déficit / Perte de stock constatée :',
      sign: '-',
      impact: Math.round(Math.abs(difference * cost)),
    };
  return { difference, label: 'Stock conforme : aucun écart avec le système', sign: '', impact: 0 };
}

/** The difference as shown: a "+" before a positive one. */
export function signedDifference(difference: number): string {
  return difference > 0 ? `+${difference}` : String(difference);
}

export function adjustmentBody(
  produitId: number,
  counted: number,
  motif: string,
  note: string,
  key: string,
): AdjustmentBody {
  return {
    produit_id: produitId,
    quantite_physique: counted,
    motif,
    note: note.trim() === '' ? null : note,
    idempotency_key: key,
  };
}
