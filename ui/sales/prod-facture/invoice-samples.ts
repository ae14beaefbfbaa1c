// Invoices shared by the invoice view's tests.
import type { InvoiceData } from './invoice-data';

/** Paid by Wave, with a discount, a surplus and change given. */
export const cashSale: InvoiceData = {
  dateFacture: '2025-03-07 14:05:00',
  montant_total: 12000,
  montant_remis: 500,
  surplus: 300,
  montant_restant: 0,
  montant_recu: 15000,
  monnaie_rendue: 3000,
  moyen_paiement: 'wave',
};

/** Net 10 000, 2 500 still owed after an advance of 7 500. */
export const creditSale: InvoiceData = {
  dateFacture: '2025-11-02T09:30:00',
  montant_total: '10000',
  montant_remis: 0,
  montant_avance: 7500,
  montant_restant: 2500,
  montant_recu: 7500,
  moyen_paiement: 'credit',
};
