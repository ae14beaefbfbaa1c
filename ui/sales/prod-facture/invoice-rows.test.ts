import { invoiceFrom } from './invoice-data';
import {
  a4PaymentRows,
  a4PreviewTotals,
  a4PrintTotals,
  surplusDetail,
  ticketPreviewPayment,
  ticketPreviewTotals,
  ticketPrintPayment,
  ticketPrintTotals,
  type TotalRow,
} from './invoice-rows';
import { cashSale, creditSale } from './invoice-samples';

const pairs = (rows: TotalRow[]) => rows.map((r) => [r.label, r.value]);

describe('A4 totals', () => {
  it('a settled sale ends with the net cashed', () => {
    const i = invoiceFrom(cashSale, 1);
    // The lines' 12 500 hold the 300 surplus: shown apart, the rows add up to the net.
    expect(pairs(a4PreviewTotals(i))).toEqual([
      ['Sous-Total Brut :', '12 200 FCFA'],
      ['Surplus / Majoration (+) :', '+ 300 FCFA'],
      ['Remise Commerciale (-) :', '- 500 FCFA'],
      ['Montant Net Vente :', '12 000 FCFA'],
      ['Net Encaissé (Comptant)', '12 000 FCFA'],
    ]);
    expect(pairs(a4PrintTotals(i))).toEqual([
      ['Sous-Total Brut :', '12 500 FCFA'],
      ['Remise Commerciale (-) :', '- 500 FCFA'],
      ['Montant Net Vente :', '12 000 FCFA'],
      ['Net Encaissé (Comptant)', '12 000 FCFA'],
    ]);
  });

  it('a credit sale shows the advance, what was settled and ends with what is owed', () => {
    const i = invoiceFrom(creditSale, 1);
    expect(pairs(a4PreviewTotals(i))).toEqual([
      ['Sous-Total Brut :', '10 000 FCFA'],
      ['Montant Net Vente :', '10 000 FCFA'],
      ['Avance Initiale Payée (-) :', '- 7 500 FCFA'],
      ['Total Réglé :', '7 500 FCFA'],
      ['Reste à Payer (Solde Dû)', '2 500 FCFA'],
    ]);
    expect(a4PrintTotals(i).map((r) => r.label)).toContain('Total Déjà Réglé :');
    expect(a4PrintTotals(i).at(-1)?.last).toBe(true);
  });

  it('lists received and change only when above zero', () => {
    expect(pairs(a4PaymentRows(invoiceFrom(cashSale, 1)))).toEqual([
      ['Moyen de paiement :', 'Wave Mobile Money'],
      ['Montant reçu :', '15 000 FCFA'],
      ['Monnaie rendue :', '3 000 FCFA'],
      ['Devise :', 'FCFA (Zone UEMOA)'],
    ]);
    expect(a4PaymentRows(invoiceFrom({}, 1)).map((r) => r.label)).toEqual([
      'Moyen de paiement :',
      'Devise :',
    ]);
  });

  it.each([
    // Cash typed, then "À Crédit" chosen: the cash was never taken.
    [
      'credit without advance',
      { moyen_paiement: 'credit', montant_avance: 0, montant_recu: 10000, monnaie_rendue: 0 },
      0,
      0,
    ],
    [
      'credit, more typed than the advance',
      { moyen_paiement: 'credit', montant_avance: 2000, montant_recu: 10000 },
      2000,
      0,
    ],
    ['credit named by the status only', { statut: 'credit', montant_recu: 10000 }, 0, 0],
    [
      'an amount still owed',
      {
        moyen_paiement: 'especes',
        montant_restant: 4000,
        montant_recu: 10000,
        monnaie_rendue: 500,
      },
      0,
      0,
    ],
    // A converted quote on credit records the advance as received.
    [
      'credit, the advance received',
      { moyen_paiement: 'CREDIT', montant_avance: 3000, montant_recu: 3000 },
      3000,
      0,
    ],
    ['cash', { moyen_paiement: 'especes', montant_recu: 12000, monnaie_rendue: 2000 }, 12000, 2000],
  ] as const)('cash received on %s', (_case, figures, received, change) => {
    const i = invoiceFrom({ montant_total: 10000, ...figures }, 1);
    expect([i.received, i.change]).toEqual([received, change]);
    const shown = [a4PaymentRows(i), ticketPreviewPayment(i), ticketPrintPayment(i)]
      .flat()
      .map((r) => r.label);
    expect(shown.some((label) => /re[çc]u/i.test(label))).toBe(received > 0);
  });

  it.each([
    ['surplus and discount', { montant_total: 12000, montant_remis: 500, surplus: 300 }],
    ['surplus only', { montant_total: 8000, surplus: 800 }],
    ['discount only', { montant_total: 8000, montant_remis: 1000 }],
    ['neither', { montant_total: 8000 }],
  ] as const)(
    'every totals block that opens with a subtotal adds up to the net with %s',
    (_case, figures) => {
      const i = invoiceFrom(figures, 1);
      const worth = (value: string) => Number(value.replace(/[^\d-]/g, ''));
      for (const rows of [
        a4PreviewTotals(i),
        a4PrintTotals(i),
        ticketPreviewTotals(i),
        ticketPrintTotals(i),
      ]) {
        // Blocks that open with a subtotal: the rows down to the net must add up to it.
        if (!/^sous-total/i.test(rows[0].label)) continue;
        const before = rows.slice(
          0,
          rows.findIndex((r) => /net/i.test(r.label)),
        );
        const sum = before.reduce((total, r) => total + worth(r.value), 0);
        expect(sum, rows.map((r) => `${r.label} ${r.value}`).join(' | ')).toBe(i.net);
      }
    },
  );

  it('details a line surplus per unit', () => {
    const line = {
      nomProduit: 'Pagne',
      quantite: 4,
      prixUnitaire: 2500,
      montant: 10000,
      prixBase: 2250,
      surplus: 1000,
    };
    expect(surplusDetail(line)).toBe(' (Prix base: 2 250 + Surplus: 250 F/u) ');
    expect(surplusDetail({ ...line, surplus: 0 })).toBeNull();
  });
});

describe('ticket rows', () => {
  it('the preview shows gross and discount only with a discount, and the balance when owed', () => {
    expect(pairs(ticketPreviewTotals(invoiceFrom(cashSale, 1)))).toEqual([
      ['Sous-total Brut :', '12 500 FCFA'],
      ['Remise remise :', '- 500 FCFA'],
      ['TOTAL NET :', '12 000 FCFA'],
    ]);
    expect(pairs(ticketPreviewTotals(invoiceFrom(creditSale, 1)))).toEqual([
      ['TOTAL NET :', '10 000 FCFA'],
    ]);
    expect(pairs(ticketPreviewPayment(invoiceFrom(creditSale, 1)))).toEqual([
      ['Paiement :', 'Crédit (À terme)'],
      ['Montant Reçu :', '7 500 FCFA'],
      ['Solde Dû (Crédit) :', '2 500 FCFA'],
    ]);
  });

  it('the printed ticket uses short labels and francs', () => {
    const i = invoiceFrom(cashSale, 1);
    expect(pairs(ticketPrintTotals(i))).toEqual([
      ['Sous-Total:', '12 200 F'],
      ['Remise:', '-500 F'],
      ['Surplus:', '+300 F'],
      ['TOTAL NET:', '12 000 FCFA'],
    ]);
    expect(pairs(ticketPrintPayment(i))).toEqual([
      ['Paiement:', 'Wave Mobile Money'],
      ['Reçu:', '15 000 F'],
      ['Monnaie:', '3 000 F'],
    ]);
    expect(pairs(ticketPrintPayment(invoiceFrom(creditSale, 1))).at(-1)).toEqual([
      'Solde Dû:',
      '2 500 F',
    ]);
  });
});
