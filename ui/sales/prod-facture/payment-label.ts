/** Labels of the payment methods a sale can carry, by lower-cased value. */
const LABELS: Readonly<Record<string, string>> = {
  especes: 'Espèces',
  contant: 'Comptant / Espèces',
  wave: 'Wave Mobile Money',
  om: 'Orange Money',
  orange_money: 'Orange Money',
  moov: 'Moov Money',
  moov_money: 'Moov Money',
  momo: 'Moov Money',
  mtn_momo: 'Moov Money',
  carte: 'Carte Bancaire',
  card: 'Carte Bancaire',
  cheque: 'Chèque',
  credit: 'Crédit (À terme)',
};

/** The label of a payment method; an unknown one is shown as typed, in capitals. */
export function getPaymentLabel(method: string | null | undefined): string {
  const value = (method ?? '').trim();
  if (value === '') return 'Espèces';
  return LABELS[value.toLowerCase()] ?? value.toUpperCase();
}

function filled(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value : null;
}

/** The method an invoice names: its own, else the sale status, else cash. */
export function paymentMethodOf(invoice: {
  readonly moyen_paiement?: unknown;
  readonly statut?: unknown;
}): string {
  return filled(invoice.moyen_paiement) ?? filled(invoice.statut) ?? 'especes';
}
