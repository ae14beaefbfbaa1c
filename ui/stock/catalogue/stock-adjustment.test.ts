import { adjustmentBody, adjustmentGap, signedDifference, stepCount } from './stock-adjustment';

describe('stock adjustment', () => {
  it('counted 7 against 10 at cost 1500 is a loss of 3 worth 4500', () => {
    expect(adjustmentGap(7, 10, 1500)).toEqual({
      difference: -3,
      label: 'Déficit / Perte de stock constatée :',
      sign: '-',
      impact: 4500,
    });
    expect(signedDifference(-3)).toBe('-3');
  });

  it.each([
    [12, 10, 'Surplus physique constaté :', '+', '+2'],
    [10, 10, 'Stock conforme : aucun écart avec le système', '', '0'],
  ])('counted %s against %s', (counted, theoretical, label, sign, shown) => {
    const gap = adjustmentGap(counted, theoretical, 100);
    expect([gap.label, gap.sign, signedDifference(gap.difference)]).toEqual([label, sign, shown]);
  });

  it.each([
    [4, -10, 0],
    [4, -5, 0],
    [4, 5, 9],
    [0, -1, 0],
  ])('steps %s by %s to %s', (from, step, to) => expect(stepCount(from, step)).toBe(to));

  it('sends a blank note as null, with the key of the count', () => {
    expect(adjustmentBody(3, 8, 'Inventaire périodique', '  ', 'k1')).toEqual({
      produit_id: 3,
      quantite_physique: 8,
      motif: 'Inventaire périodique',
      note: null,
      idempotency_key: 'k1',
    });
  });
});
