import {
  creditFigures,
  creditMatches,
  paymentsCount,
  statusBadge,
  type CreditFile,
  type CreditRow,
} from './credit-file';

const file = (over: Partial<CreditFile>): CreditFile => ({
  id: 7,
  type_paiement: 'credit',
  statut: 'credit',
  montant_total: 10000,
  montant_avance: 0,
  montant_restant: 10000,
  paiements_credit: [],
  ...over,
});

const payment = (id: number, montant: number) => ({ id, montant, mode_paiement: 'Espèces' });

describe('credit figures', () => {
  it.each([
    // case, file, paid, percent, later, settled
    [
      'advance 3 000 and one payment of 2 000 on 10 000',
      file({ montant_avance: 3000, montant_restant: 5000, paiements_credit: [payment(1, 2000)] }),
      5000,
      50,
      2000,
      false,
    ],
    ['1 of 3 paid', file({ montant_total: 3, montant_restant: 2 }), 1, 33.3, 1, false],
    [
      '2 of 3 paid rounds to one decimal',
      file({ montant_total: 3, montant_restant: 1 }),
      2,
      66.7,
      2,
      false,
    ],
    ['nothing paid', file({}), 0, 0, 0, false],
    ['settled exactly', file({ montant_restant: 0 }), 10000, 100, 10000, true],
    // A remainder above the total (a return raised it) shows nothing paid, never a negative.
    ['remainder above the total', file({ montant_restant: 12000 }), 0, 0, 0, false],
    ['no total at all', file({ montant_total: 0, montant_restant: 0 }), 0, 0, 0, true],
    [
      'amounts missing',
      file({ montant_total: null, montant_restant: null, montant_avance: null }),
      0,
      0,
      0,
      true,
    ],
    // The advance alone covers more than what is paid: later payments never go below 0.
    [
      'advance larger than paid',
      file({ montant_avance: 4000, montant_restant: 7000 }),
      3000,
      30,
      0,
      false,
    ],
  ] as const)('%s', (_case, f, paid, percent, later, settled) => {
    const g = creditFigures(f);
    expect([g.paid, g.percent, g.later, g.settled]).toEqual([paid, percent, later, settled]);
  });

  it('counts the advance as one more payment, and has payments with either', () => {
    const withBoth = file({
      montant_avance: 3000,
      montant_restant: 5000,
      paiements_credit: [payment(1, 2000)],
    });
    expect(paymentsCount(withBoth, creditFigures(withBoth))).toBe(2);
    const advanceOnly = file({ montant_avance: 3000, montant_restant: 7000 });
    expect(paymentsCount(advanceOnly, creditFigures(advanceOnly))).toBe(1);
    expect(creditFigures(advanceOnly).hasPayments).toBe(true);
    expect(creditFigures(file({})).hasPayments).toBe(false);
  });

  it.each([
    ['a quote by its type', file({ type_paiement: 'proforma', statut: 'x' }), ' Devis Pro-forma '],
    [
      'a quote by its status',
      file({ type_paiement: 'x', statut: 'proforma', montant_restant: 0 }),
      ' Devis Pro-forma ',
    ],
    ['settled', file({ montant_restant: 0 }), ' Soldé / Intégralement Réglé '],
    [
      'partly paid',
      file({ montant_total: 3, montant_restant: 2 }),
      ' Partiellement Réglé (33.3%) ',
    ],
    ['waiting', file({}), ' En Attente de Règlement '],
  ] as const)('the badge of %s', (_case, f, badge) => {
    expect(statusBadge(creditFigures(f))).toBe(badge);
  });
});

describe('credit list search', () => {
  const rows: CreditRow[] = [
    { id: 1, client: { nom: 'Awa Traoré', telephone: '70112233' } },
    { id: 2, client: { nom: 'Moussa Diarra', telephone: '' } },
    { id: 3, client: null },
  ];
  const ids = (text: string) => rows.filter((r) => creditMatches(r, text)).map((r) => r.id);

  it.each([
    ['', [1, 2, 3]],
    ['cr', [1, 2, 3]],
    ['credit', [1, 2, 3]],
    ['CR', [1, 2, 3]],
    ['awa', [1]],
    ['AWA', [1]],
    ['7011', [1]],
    ['diarra', [2]],
    ['credits', []],
  ] as const)('"%s" keeps %j', (text, expected) => {
    expect(ids(text)).toEqual(expected);
  });
});
