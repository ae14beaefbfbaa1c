import type { CartLine } from './cart-lines';
import { NO_DISCOUNT, calculateTotal, type DiscountState } from './cart-totals';
import { saleProblem } from './sale-checks';
import { line, pct, amountOf } from './cart-samples';

describe('amounts the service would refuse', () => {
  const totals = (lines: CartLine[], d: DiscountState = NO_DISCOUNT) => calculateTotal(lines, d);
  const cash = { typePaiement: 'contant' as const, montantAvance: 0 };
  const credit = (montantAvance: number) => ({ typePaiement: 'credit' as const, montantAvance });

  it.each([
    [
      'a unit discount equal to price plus surplus',
      [line(500, 2, 550, 50)],
      NO_DISCOUNT,
      cash,
      null,
    ],
    [
      'a unit discount above price plus surplus',
      [line(500, 2, 551, 50)],
      NO_DISCOUNT,
      cash,
      'La remise sur « Savon Karité » dépasse son prix.',
    ],
    [
      'a unit discount above the price alone',
      [line(500, 1, 501)],
      NO_DISCOUNT,
      cash,
      'La remise sur « Savon Karité » dépasse son prix.',
    ],
    [
      'a global discount equal to the gross',
      [line(500, 2)],
      amountOf([line(500, 2)], 1000),
      cash,
      null,
    ],
    [
      'a global discount above the gross',
      [line(500, 2)],
      amountOf([line(500, 2)], 1001),
      cash,
      "La remise totale n'est pas valide.",
    ],
    ['100 % off', [line(500, 2, 100)], pct(150), cash, null],
    [
      'an advance equal to the net on credit',
      [line(500, 2)],
      amountOf([line(500, 2)], 100),
      credit(900),
      null,
    ],
    [
      'an advance above the net on credit',
      [line(500, 2)],
      amountOf([line(500, 2)], 100),
      credit(901),
      "L'avance ne peut pas dépasser le montant total",
    ],
    [
      'a large cash amount is no advance',
      [line(500, 2)],
      NO_DISCOUNT,
      { typePaiement: 'contant' as const, montantAvance: 5000 },
      null,
    ],
  ] as const)('%s', (_n, lines, d, payment, problem) => {
    expect(saleProblem(totals([...lines], d), payment)).toBe(problem);
  });

  it('checks a proforma without payment', () => {
    expect(saleProblem(totals([line(500, 1)], amountOf([line(500, 1)], 600)))).toBe(
      "La remise totale n'est pas valide.",
    );
  });
});
