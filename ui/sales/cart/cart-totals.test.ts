import { withUnitAmount, type CartLine } from './cart-lines';
import {
  NO_DISCOUNT,
  calculateTotal,
  clampPercentage,
  switchRemiseType,
  thawed,
} from './cart-totals';
import { line, pct, amountOf } from './cart-samples';

describe('totals and discounts', () => {
  it.each([
    // name, lines, discount, [surplus, reduction, net]
    ['no discount', [line(500, 2)], NO_DISCOUNT, [0, 0, 1000]],
    ['surplus adds to gross and total surplus', [line(500, 2, 0, 25)], NO_DISCOUNT, [50, 0, 1050]],
    [
      'line discounts per unit times quantity',
      [line(500, 2, 30), line(1000, 1, 100, 0, 2)],
      NO_DISCOUNT,
      [0, 160, 1840],
    ],
    ['negative per-unit amounts count as 0', [line(500, 2, -30, -10)], NO_DISCOUNT, [0, 0, 1000]],
    [
      'typed amount below line discounts keeps the line discounts',
      [line(500, 2, 100)],
      amountOf([line(500, 2, 100)], 150),
      [0, 200, 800],
    ],
    [
      'typed amount above line discounts is the total',
      [line(500, 2, 100)],
      amountOf([line(500, 2, 100)], 350),
      [0, 350, 650],
    ],
    ['150 % counts as 100 %: net 0, never negative', [line(500, 2)], pct(150), [0, 1000, 0]],
    ['10 % of 1 005 is 101 (halves up)', [line(1005, 1)], pct(10), [0, 101, 904]],
    [
      'percentage below line discounts keeps the line discounts',
      [line(1000, 1, 300)],
      pct(10),
      [0, 300, 700],
    ],
    [
      'a unit discount above the base price leaves net at 0',
      [line(500, 2, 800)],
      NO_DISCOUNT,
      [0, 1600, 0],
    ],
  ] as const)('%s', (_n, lines, discount, [surplus, reduction, net]) => {
    const t = calculateTotal(lines as unknown as CartLine[], discount);
    expect([t.totalSurplus, t.reduction, t.montantTotal]).toEqual([surplus, reduction, net]);
  });

  it.each([
    ['abc', 0],
    ['', 0],
    ['-5', 0],
    ['150', 100],
    ['12.5', 12.5],
  ])('percentage %j is taken as %s', (typed, expected) =>
    expect(clampPercentage(typed)).toBe(expected),
  );

  it('the extra part of a typed amount stays when line discounts change', () => {
    const lines = [line(1000, 1, 100)];
    const discount = amountOf(lines, 300);
    expect(discount.extraReduction).toBe(200);
    const after = calculateTotal(withUnitAmount(lines, 0, 'remise_unitaire', 150), discount);
    expect(after.reduction).toBe(350);
  });

  it('switching to percentage converts without recomputing, and back keeps the extra part', () => {
    const lines = [line(1000, 1)];
    const amount = amountOf(lines, 333);
    const toPct = switchRemiseType(amount, calculateTotal(lines, amount), 'pourcentage');
    expect(toPct.remisePourcentage).toBe(33);
    expect(calculateTotal(lines, toPct).reduction).toBe(333);
    // The next cart change follows the percentage.
    const following = thawed(toPct);
    expect(calculateTotal(lines, following).reduction).toBe(330);
    const back = switchRemiseType(following, calculateTotal(lines, following), 'montant');
    expect(calculateTotal([...lines, line(500, 1, 0, 0, 2)], back).reduction).toBe(330);
  });

  it('switching with no gross or no discount gives 0 %', () => {
    expect(
      switchRemiseType(NO_DISCOUNT, calculateTotal([], NO_DISCOUNT), 'pourcentage')
        .remisePourcentage,
    ).toBe(0);
    expect(
      switchRemiseType(NO_DISCOUNT, calculateTotal([line(500, 1)], NO_DISCOUNT), 'pourcentage')
        .remisePourcentage,
    ).toBe(0);
  });
});
