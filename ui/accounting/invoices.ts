/** One invoice of the register. */
export interface InvoiceRow {
  readonly idFacture?: number | string;
  readonly dateVente?: string;
  readonly nomClient?: string | null;
  readonly telClient?: string | null;
  readonly quantite?: number;
  readonly montant?: number;
  readonly statut?: string | null;
}

/** The status shown ("En attente" when the service has none) and whether it is the paid green. */
export function invoiceStatus(row: InvoiceRow): { text: string; paid: boolean } {
  const text = row.statut && row.statut.trim() !== '' ? row.statut : 'En attente';
  return { text, paid: text === 'Payée' };
}
