import { grouped, groupedQuantity } from '../../shared/amounts';
import type { Invoice, InvoiceLine } from './invoice-data';

/** One label/amount row of a totals block; `last` marks the closing line. */
export interface TotalRow {
  readonly label: string;
  readonly value: string;
  readonly last?: boolean;
}

// Plain function declarations throughout: the screen's lazy chunk must not
// depend on this module's initialisation order.
export function fcfa(n: number): string {
  return `${grouped(n)} FCFA`;
}

export function francs(n: number): string {
  return `${grouped(n)} F`;
}

/** Quantities keep their decimals (metres, litres). */
export function quantity(n: number): string {
  return groupedQuantity(n);
}

/** The closing line: what is still owed, else what was cashed. */
function closingRow(i: Invoice): TotalRow {
  return i.settled
    ? { label: 'Net Encaissé (Comptant)', value: fcfa(i.net), last: true }
    : { label: 'Reste à Payer (Solde Dû)', value: fcfa(i.owed), last: true };
}

/**
 * The subtotal above a "+ surplus" row: the lines' total already holds the
 * surpluses, so it is shown without them for the rows to add up to the net.
 */
function subtotalBeforeSurplus(i: Invoice, surplusRow: boolean): number {
  return surplusRow ? i.gross - i.surplus : i.gross;
}

function a4Rows(i: Invoice, withSurplus: boolean, settledLabel: string): TotalRow[] {
  const surplusRow = withSurplus && i.surplus > 0;
  const rows: TotalRow[] = [
    { label: 'Sous-Total Brut :', value: fcfa(subtotalBeforeSurplus(i, surplusRow)) },
  ];
  if (surplusRow) rows.push({ label: 'Surplus / Majoration (+) :', value: `+ ${fcfa(i.surplus)}` });
  if (i.discount > 0)
    rows.push({ label: 'Remise Commerciale (-) :', value: `- ${fcfa(i.discount)}` });
  rows.push({ label: 'Montant Net Vente :', value: fcfa(i.net) });
  if (i.advance > 0)
    rows.push({ label: 'Avance Initiale Payée (-) :', value: `- ${fcfa(i.advance)}` });
  if (!i.settled) rows.push({ label: settledLabel, value: fcfa(i.settledAmount) });
  rows.push(closingRow(i));
  return rows;
}

/** Totals of the A4 preview. */
export function a4PreviewTotals(i: Invoice): TotalRow[] {
  return a4Rows(i, true, 'Total Réglé :');
}

/** Totals of the printable A4: no surplus row, "already settled" wording. */
export function a4PrintTotals(i: Invoice): TotalRow[] {
  return a4Rows(i, false, 'Total Déjà Réglé :');
}

/** Payment facts of the A4 layouts: received and change only when above 0. */
export function a4PaymentRows(i: Invoice): TotalRow[] {
  const rows: TotalRow[] = [{ label: 'Moyen de paiement :', value: i.paymentLabel }];
  if (i.received > 0) rows.push({ label: 'Montant reçu :', value: fcfa(i.received) });
  if (i.change > 0) rows.push({ label: 'Monnaie rendue :', value: fcfa(i.change) });
  rows.push({ label: 'Devise :', value: 'FCFA (Zone UEMOA)' });
  return rows;
}

/** Under a line's name on the A4 preview, when it carries a surplus; else null. */
export function surplusDetail(line: InvoiceLine): string | null {
  if (line.surplus <= 0) return null;
  const perUnit = line.quantite > 0 ? line.surplus / line.quantite : line.surplus;
  return ` (Prix base: ${grouped(line.prixBase)} + Surplus: ${grouped(perUnit)} F/u) `;
}

/** Totals of the ticket preview. */
export function ticketPreviewTotals(i: Invoice): TotalRow[] {
  const rows: TotalRow[] = [];
  if (i.discount > 0) {
    rows.push({ label: 'Sous-total Brut :', value: fcfa(i.gross) });
    rows.push({ label: 'Remise remise :', value: `- ${fcfa(i.discount)}` });
  }
  rows.push({ label: 'TOTAL NET :', value: fcfa(i.net), last: true });
  return rows;
}

/** Payment rows of the ticket preview. */
export function ticketPreviewPayment(i: Invoice): TotalRow[] {
  const rows: TotalRow[] = [{ label: 'Paiement :', value: i.paymentLabel }];
  if (i.received > 0) rows.push({ label: 'Montant Reçu :', value: fcfa(i.received) });
  if (i.change > 0) rows.push({ label: 'Monnaie Rendue :', value: fcfa(i.change) });
  if (i.owed > 0) rows.push({ label: 'Solde Dû (Crédit) :', value: fcfa(i.owed) });
  return rows;
}

/** Totals of the printed ticket. */
export function ticketPrintTotals(i: Invoice): TotalRow[] {
  const rows: TotalRow[] = [];
  if (i.discount > 0) {
    rows.push({ label: 'Sous-Total:', value: francs(subtotalBeforeSurplus(i, i.surplus > 0)) });
    rows.push({ label: 'Remise:', value: `-${francs(i.discount)}` });
  }
  if (i.surplus > 0) rows.push({ label: 'Surplus:', value: `+${francs(i.surplus)}` });
  rows.push({ label: 'TOTAL NET:', value: fcfa(i.net), last: true });
  return rows;
}

/** Payment rows of the printed ticket. */
export function ticketPrintPayment(i: Invoice): TotalRow[] {
  const rows: TotalRow[] = [{ label: 'Paiement:', value: i.paymentLabel }];
  if (i.received > 0) rows.push({ label: 'Reçu:', value: francs(i.received) });
  if (i.change > 0) rows.push({ label: 'Monnaie:', value: francs(i.change) });
  if (i.owed > 0) rows.push({ label: 'Solde Dû:', value: francs(i.owed) });
  return rows;
}

/** The customer's name on each layout. */
export function customerOnA4(i: Invoice): string {
  return i.nomClient ?? 'CLIENT DE PASSAGE';
}

export function customerOnTicket(i: Invoice): string {
  return i.nomClient ?? 'Passage';
}

export function customerOnPrintedTicket(i: Invoice): string {
  return (i.nomClient ?? 'Client de passage').toUpperCase();
}

/** Whole FCFA with grouping, no unit (table cells under a "(FCFA)" heading). */
export function money(n: number): string {
  return grouped(n);
}
