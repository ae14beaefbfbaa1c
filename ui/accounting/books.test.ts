import { balanceSide, periodLine, periodOf, sheetGap, trialVerdict } from './books';

describe('statement helpers', () => {
  it.each([
    [0, 'Débiteur', 0],
    [1500, 'Débiteur', 1500],
    [-2500, 'Créditeur', 2500],
    ['x', 'Débiteur', 0],
  ] as const)('a ledger balance of %j reads %s %d', (solde, side, amount) => {
    expect(balanceSide(solde)).toEqual({ side, amount });
  });

  it.each([
    [
      'balanced by the service',
      { equilibre: true, actif: { total: 10 }, passif: { total: 9 } },
      null,
    ],
    [
      'unbalanced with equal totals',
      { equilibre: false, actif: { total: 10 }, passif: { total: 10 } },
      0,
    ],
    ['unbalanced', { equilibre: false, actif: { total: 1000 }, passif: { total: 1500 } }, 500],
    ['no verdict yet', {}, null],
  ] as const)('balance-sheet gap: %s', (_, sheet, gap) => {
    expect(sheetGap(sheet)).toBe(gap);
  });

  it('trial-balance badge: nothing before totals, else the service verdict', () => {
    expect(trialVerdict(null)).toBeNull();
    expect(trialVerdict({ comptes: [] })).toBeNull();
    expect(trialVerdict({ totaux: { is_equilibree: true } })).toBe('equilibree');
    expect(trialVerdict({ totaux: { is_equilibree: false } })).toBe('desequilibre');
  });

  it.each([
    [null, '', '', 'Boutique : Ma Boutique • Période : Origine au 05/03/2026'],
    [
      'Quincaillerie',
      '2026-01-01',
      '',
      'Boutique : Quincaillerie • Période : 2026-01-01 au 05/03/2026',
    ],
    ['  ', '', '2026-02-28', 'Boutique : Ma Boutique • Période : Origine au 2026-02-28'],
  ])('print line for %j from %j to %j', (shop, from, to, line) => {
    expect(periodLine(shop, periodOf(from, to), new Date(2026, 2, 5, 10, 0))).toBe(line);
  });

  it('leaves blank dates out of the period', () => {
    expect(periodOf('', ' ')).toEqual({});
    expect(periodOf('2026-01-01', '')).toEqual({ date_debut: '2026-01-01' });
  });
});
