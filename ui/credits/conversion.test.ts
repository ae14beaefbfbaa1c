import {
  changeDue,
  conversionProblem,
  conversionRecord,
  convertedSale,
  openingEntry,
  remainingDue,
  withMethod,
  type ConversionEntry,
} from './conversion';

describe('proforma conversion', () => {
  const total = 12500;
  const cash = (
    received: number,
    method: ConversionEntry['method'] = 'especes',
  ): ConversionEntry => ({
    method,
    received,
    advance: 0,
  });
  const credit = (advance: number): ConversionEntry => ({ method: 'credit', received: 0, advance });

  it.each([
    [
      'cash with change',
      cash(15000),
      null,
      {
        type_paiement: 'contant',
        moyen_paiement: 'especes',
        montant_avance: 0,
        montant_recu: 15000,
        monnaie_rendue: 2500,
      },
    ],
    [
      'cash exact',
      cash(12500),
      null,
      {
        type_paiement: 'contant',
        moyen_paiement: 'especes',
        montant_avance: 0,
        montant_recu: 12500,
        monnaie_rendue: 0,
      },
    ],
    [
      'orange money travels as om',
      cash(12500, 'om'),
      null,
      {
        type_paiement: 'contant',
        moyen_paiement: 'om',
        montant_avance: 0,
        montant_recu: 12500,
        monnaie_rendue: 0,
      },
    ],
    ['cash short', cash(10000), 'Le montant reçu est inférieur au montant total de la vente', null],
    [
      'credit with an advance',
      credit(5000),
      null,
      {
        type_paiement: 'credit',
        moyen_paiement: 'credit',
        montant_avance: 5000,
        montant_recu: 5000,
        monnaie_rendue: 0,
      },
    ],
    [
      'credit without advance',
      credit(0),
      null,
      {
        type_paiement: 'credit',
        moyen_paiement: 'credit',
        montant_avance: 0,
        montant_recu: 0,
        monnaie_rendue: 0,
      },
    ],
    [
      'credit advance of the whole',
      credit(12500),
      null,
      {
        type_paiement: 'credit',
        moyen_paiement: 'credit',
        montant_avance: 12500,
        montant_recu: 12500,
        monnaie_rendue: 0,
      },
    ],
    [
      'credit advance above the total',
      credit(12501),
      "L'avance ne peut pas dépasser le montant total",
      null,
    ],
  ] as const)('%s', (_case, entry, problem, record) => {
    expect(conversionProblem(total, entry)).toBe(problem);
    if (record) expect(conversionRecord(total, entry)).toEqual(record);
  });

  it('opens on cash with the total received; credit clears both amounts, cash takes the total back', () => {
    const opened = openingEntry(total);
    expect(opened).toEqual({ method: 'especes', received: 12500, advance: 0 });
    const onCredit = withMethod({ ...opened, received: 20000 }, 'credit', total);
    expect(onCredit).toEqual({ method: 'credit', received: 0, advance: 0 });
    expect(withMethod({ ...onCredit, advance: 3000 }, 'wave', total)).toEqual({
      method: 'wave',
      received: 12500,
      advance: 3000,
    });
    // The advance typed on credit never leaves with a cash conversion.
    expect(
      conversionRecord(total, { method: 'wave', received: 12500, advance: 3000 }).montant_avance,
    ).toBe(0);
  });

  it('shows the change and the balance left, never below zero', () => {
    expect(changeDue(total, 15000)).toBe(2500);
    expect(changeDue(total, 10000)).toBe(0);
    expect(remainingDue(total, 5000)).toBe(7500);
    expect(remainingDue(total, 20000)).toBe(0);
  });

  it.each([
    [{ venteID: 9, factID: 8 }, 9],
    [{ venteID: null, factID: 8 }, 8],
    [{}, 4],
    [null, 4],
  ] as const)('the answer %j opens sale %s', (answer, expected) => {
    expect(convertedSale(answer, 4)).toBe(expected);
  });
});
