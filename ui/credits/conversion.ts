/** How a converted proforma is paid. */
export type ConversionMethod = 'especes' | 'wave' | 'om' | 'moov_money' | 'carte' | 'credit';

// Function declarations, not constants: a lazily loaded screen must not
// depend on the order in which the bundler initialises shared modules.

/** The payment buttons of the conversion window, in their order. */
export function conversionMethods(): readonly {
  readonly value: ConversionMethod;
  readonly label: string;
}[] {
  return [
    { value: 'especes', label: 'Espèces' },
    { value: 'wave', label: 'Wave' },
    { value: 'om', label: 'Orange M.' },
    { value: 'moov_money', label: 'Moov Money' },
    { value: 'carte', label: 'Carte Bancaire' },
    { value: 'credit', label: 'À Crédit' },
  ];
}

/** The amounts handed over that replace the amount received in one touch. */
export function receivedPresets(): readonly number[] {
  return [2000, 5000, 10000, 20000, 50000];
}

/** The body of POST /proformas/{id}/convert. */
export interface ConversionRecord {
  readonly type_paiement: 'contant' | 'credit';
  readonly moyen_paiement: ConversionMethod;
  readonly montant_avance: number;
  readonly montant_recu: number;
  readonly monnaie_rendue: number;
}

/** What the conversion window holds. */
export interface ConversionEntry {
  readonly method: ConversionMethod;
  readonly received: number;
  readonly advance: number;
}

const amount = (n: number) => (Number.isFinite(n) ? n : 0);

/** The window as it opens: cash, the exact total received, no advance. */
export function openingEntry(total: number): ConversionEntry {
  return { method: 'especes', received: total, advance: 0 };
}

/** Credit clears the advance and the amount received; any other method takes the total again. */
export function withMethod(entry: ConversionEntry, method: ConversionMethod, total: number) {
  return method === 'credit'
    ? { method, received: 0, advance: 0 }
    : { ...entry, method, received: total };
}

export function changeDue(total: number, received: number): number {
  return Math.max(0, amount(received) - total);
}

export function remainingDue(total: number, advance: number): number {
  return Math.max(0, total - amount(advance));
}

/** Why nothing may be sent; null when the conversion can go. */
export function conversionProblem(total: number, entry: ConversionEntry): string | null {
  if (entry.method === 'credit') {
    if (amount(entry.advance) > total) return "L'avance ne peut pas dépasser le montant total";
    if (amount(entry.advance) < 0) return "L'avance ne peut pas être négative";
    return null;
  }
  if (amount(entry.received) < total)
    return 'Le montant reçu est inférieur au montant total de la vente';
  return null;
}

export function conversionRecord(total: number, entry: ConversionEntry): ConversionRecord {
  if (entry.method === 'credit') {
    const advance = amount(entry.advance);
    return {
      type_paiement: 'credit',
      moyen_paiement: 'credit',
      montant_avance: advance,
      montant_recu: advance,
      monnaie_rendue: 0,
    };
  }
  const received = amount(entry.received);
  return {
    type_paiement: 'contant',
    moyen_paiement: entry.method,
    montant_avance: 0,
    montant_recu: received,
    monnaie_rendue: changeDue(total, received),
  };
}

/** The answer of a conversion. */
export interface ConversionAnswer {
  readonly venteID?: number | string | null;
  readonly factID?: number | string | null;
}

/** The sale whose invoice opens after a conversion from the list. */
export function convertedSale(
  answer: ConversionAnswer | null,
  proformaId: number,
): number | string {
  return answer?.venteID ?? answer?.factID ?? proformaId;
}
