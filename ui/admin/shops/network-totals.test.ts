import { fcfa, networkTotals, staffCount } from './network-totals';

describe('the "F CFA" amount format', () => {
  it.each([
    [0, 0, '0 F CFA'],
    [999, 0, '999 F CFA'],
    [1000, 0, '1 000 F CFA'],
    [1234567, 0, '1 234 567 F CFA'],
    [-25000, 0, '-25 000 F CFA'],
    [1500.5, 0, '1 501 F CFA'],
    [1234.5, 2, '1 234,50 F CFA'],
    [Number.NaN, 0, '0 F CFA'],
    [null, 0, '0 F CFA'],
  ])('writes %s with %i decimals as %j', (value, decimals, text) => {
    expect(fcfa(value, decimals)).toBe(text);
  });
});

describe('the network totals', () => {
  it('add revenue and staff over the rows, absent figures counting as zero', () => {
    const rows = [
      { id: 1, nom: 'Centrale', revenue: 150000, users_count: 3, sales_count: 12 },
      { id: 2, nom: 'Annexe', revenue: null, users_count: undefined },
      { id: 3, nom: 'Dépôt', revenue: 2500, users_count: 1 },
    ];
    expect(networkTotals(rows)).toEqual({ revenue: 152500, users: 4 });
    expect(networkTotals([])).toEqual({ revenue: 0, users: 0 });
  });

  it.each([
    [0, '0 personnel'],
    [1, '1 personnel'],
    [2, '2 personnels'],
  ])('count %i staff as %j', (n, text) => {
    expect(staffCount(n)).toBe(text);
  });
});
