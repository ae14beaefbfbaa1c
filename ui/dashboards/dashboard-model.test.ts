import {
  aggregateOf,
  averageBasket,
  chartSeries,
  greeting,
  longFrenchDate,
  roleTitle,
  seesDashboard,
  sellerBar,
  summaryOf,
  tooltipText,
  turnoverTick,
} from './dashboard-model';

describe('dashboard figures', () => {
  it.each([
    [25000, 3, 8333],
    [25000, 0, 0],
    [0, 4, 0],
    [5, 2, 3],
    [7, 2, 4],
    [10000, 3, 3333],
  ])('a total of %i over %i sales is a basket of %i', (total, n, basket) => {
    expect(averageBasket(total, n)).toBe(basket);
  });

  it.each([
    [0, 'Bonjour'],
    [11, 'Bonjour'],
    [12, 'Bon après-midi'],
    [17, 'Bon après-midi'],
    [18, 'Bonsoir'],
    [23, 'Bonsoir'],
  ])('at %i h the greeting is %s', (hour, text) => {
    expect(greeting(hour)).toBe(text);
  });

  it('writes the date in full with a capital, and the role title', () => {
    expect(longFrenchDate(new Date(2026, 11, 15, 11, 59))).toBe('Mardi 15 décembre 2026');
    expect(longFrenchDate(new Date(2027, 7, 1))).toBe('Dimanche 1 août 2027');
    expect([roleTitle('gestionnaire'), roleTitle(null)]).toEqual(['Gestionnaire', '']);
  });

  it.each([
    ['admin', true],
    ['admin1', true],
    ['gestionnaire', true],
    ['comptable', true],
    ['vendeur', false],
    [null, false],
  ])('the role %s sees the content: %s', (role, sees) => {
    expect(seesDashboard(role)).toBe(sees);
  });

  it.each([
    [75, 100],
    [50, 100],
    [10, 20],
    [0, 0],
    [null, 0],
  ])('a top seller with %s sold has a bar of %i%%', (q, width) => {
    expect(sellerBar(q)).toBe(width);
  });
});

describe('period answers and the chart', () => {
  it('reads the first element, an empty or failed answer as no sale', () => {
    expect(
      aggregateOf([
        {
          nombre: 3,
          total: 25000,
          chart_labels: ['J1'],
          chart_montant: [25000],
          chart_nombre: [3],
        },
      ]),
    ).toEqual({
      nombre: 3,
      total: 25000,
      chart_labels: ['J1'],
      chart_montant: [25000],
      chart_nombre: [3],
    });
    for (const a of [[], null, {}, [null], 'x']) {
      expect(aggregateOf(a)).toMatchObject({ nombre: 0, total: 0, chart_labels: [] });
    }
  });

  it('charts the chosen metric on the answer labels', () => {
    const a = aggregateOf([
      {
        nombre: 4,
        total: 9000,
        chart_labels: ['08:00', '10:00', '12:00'],
        chart_montant: [1000, 0, 8000],
        chart_nombre: [1, 0, 3],
      },
    ]);
    expect(chartSeries(a, 'day', 'montant')).toEqual({
      labels: ['08:00', '10:00', '12:00'],
      values: [1000, 0, 8000],
    });
    expect(chartSeries(a, 'day', 'nombre').values).toEqual([1, 0, 3]);
  });

  it.each([
    ['day', 7, '08:00', '20:00'],
    ['month', 31, 'J1', 'J31'],
    ['year', 12, 'Jan', 'Déc'],
  ] as const)('without points the %s shows %i zeros from %s to %s', (period, n, first, last) => {
    const s = chartSeries(aggregateOf([]), period, 'montant');
    expect([s.labels.length, s.labels[0], s.labels.at(-1)]).toEqual([n, first, last]);
    expect(s.values.every((v) => v === 0)).toBe(true);
  });

  it.each([
    [250000, '250k F'],
    [1000, '1k F'],
    [1500, '2k F'],
    [500, '500'],
    [0, '0'],
  ])('a turnover tick of %i reads %s', (value, text) => {
    expect(turnoverTick(value)).toBe(text);
  });

  it('writes the tooltips', () => {
    expect(tooltipText(1250000, 'montant')).toBe(' 1\u202f250\u202f000 FCFA');
    expect(tooltipText(3, 'nombre')).toBe(' 3 vente(s)');
  });

  it('reads the summary, a missing year as none', () => {
    expect(
      summaryOf({ produit_count: 12, categorie_count: 3, total_stock: 450000, annee_active: 2026 }),
    ).toEqual({
      produit_count: 12,
      categorie_count: 3,
      total_stock: 450000,
      annee_active: 2026,
    });
    expect(summaryOf({ produit_count: 1 })!.annee_active).toBeNull();
    expect(summaryOf([])).toBeNull();
  });
});
