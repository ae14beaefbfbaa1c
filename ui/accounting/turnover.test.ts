import {
  chartPoints,
  monthLabel,
  quarterRange,
  rowMargins,
  turnoverQuery,
  withYear,
  type TurnoverFilter,
} from './turnover';

const base: TurnoverFilter = {
  year: 2026,
  kind: 'annee',
  month: 3,
  quarter: 1,
  start: '',
  end: '',
};

describe('turnover filters', () => {
  it.each([
    [1, '2026-01-01', '2026-03-31'],
    [2, '2026-04-01', '2026-06-30'],
    [3, '2026-07-01', '2026-09-30'],
    [4, '2026-10-01', '2026-12-31'],
  ])('quarter %d runs from %s to %s', (q, start, end) => {
    expect(quarterRange(2026, q)).toEqual({ start, end });
  });

  it.each([
    ['whole year', base, { annee: 2026 }],
    ['month', { ...base, kind: 'mois' as const }, { annee: 2026, mois: 3 }],
    [
      'quarter',
      { ...base, kind: 'trimestre' as const, ...quarterRange(2026, 2) },
      { annee: 2026, date_debut: '2026-04-01', date_fin: '2026-06-30' },
    ],
    [
      'dates, one missing',
      { ...base, kind: 'dates' as const, start: '2026-02-01' },
      { annee: 2026 },
    ],
    [
      'dates',
      { ...base, kind: 'dates' as const, start: '2026-02-01', end: '2026-02-10' },
      { annee: 2026, date_debut: '2026-02-01', date_fin: '2026-02-10' },
    ],
  ])('%s', (_, filter, query) => {
    expect(turnoverQuery(filter)).toEqual(query);
  });

  it('moves a quarter to the new year and clamps dates outside it', () => {
    const quarter = { ...base, kind: 'trimestre' as const, quarter: 4, ...quarterRange(2026, 4) };
    expect(withYear(quarter, 2025)).toMatchObject({
      year: 2025,
      kind: 'trimestre',
      start: '2025-10-01',
      end: '2025-12-31',
    });
    const dates = { ...base, kind: 'dates' as const, start: '2026-02-01', end: '' };
    expect(withYear(dates, 2024)).toMatchObject({ start: '2024-01-01', end: '', kind: 'dates' });
  });
});

describe('turnover rows', () => {
  it.each([
    [{ ca: 0, cout_achat: 0 }, 0, 0, '0.0'],
    [{ ca: 200000, cout_achat: 150000 }, 150000, 50000, '25.0'],
    [{ ca: 30000 }, 0, 30000, '100.0'],
    [{ ca: 1000, cout_achat: 1200 }, 1200, -200, '-20.0'],
  ])('%j → cost %d, profit %d, rate %s', (row, cost, profit, rate) => {
    expect(rowMargins(row)).toEqual({ cost, profit, rate });
  });

  it('draws twelve points from the whole year when it has rows, else from the table', () => {
    const year = [
      { mois_num: 1, ca: 10 },
      { mois_num: 12, ca: 30 },
      { mois_num: 13, ca: 99 },
    ];
    const table = [{ mois_num: 5, ca: 7 }];
    expect(chartPoints({ mois_global: year, par_mois: table })).toEqual([
      10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30,
    ]);
    expect(chartPoints({ mois_global: [], par_mois: table })[4]).toBe(7);
    expect(chartPoints({})).toEqual(new Array(12).fill(0));
  });

  it.each([
    [1, 'Janvier'],
    [12, 'Décembre'],
    [0, 'Inconnu'],
    [13, 'Inconnu'],
    [undefined, 'Inconnu'],
  ])('month %j is %s', (month, name) => {
    expect(monthLabel(month)).toBe(name);
  });
});
