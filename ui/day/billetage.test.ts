import {
  balancedBilletage,
  closingRecord,
  countOf,
  countedTotal,
  denominations,
  discrepancyReading,
  emptyBilletage,
  expectedCash,
  needsEmptyCountConfirmation,
  storedBilletage,
  type Billetage,
} from './billetage';

const counts = (partial: Partial<Billetage>): Billetage => ({ ...emptyBilletage(), ...partial });

describe('billetage', () => {
  it.each([
    ['175 000', 175000, counts({ '10000': 17, '5000': 1 }), 0],
    ['1 785', 1785, counts({ '1000': 1, '500': 1, coin_250: 1, coin_25: 1 }), 10],
    ['500 takes the note, not the coin', 500, counts({ '500': 1 }), 0],
    ['under the smallest coin', 24, emptyBilletage(), 24],
    ['nothing expected', 0, emptyBilletage(), 0],
    ['a negative expected cash', -3500, emptyBilletage(), 0],
    [
      'every denomination once',
      19625,
      counts({ '10000': 1, '5000': 1, '2000': 2, '500': 1, coin_100: 1, coin_25: 1 }),
      0,
    ],
  ])('balances %s', (_name, expected, wanted, uncounted) => {
    const result = balancedBilletage(expected);
    expect(result.counts).toEqual(wanted);
    expect(result.uncounted).toBe(uncounted);
  });

  it('balances every amount to within one coin, never above it', () => {
    for (let amount = 0; amount <= 60000; amount += 7) {
      const { counts: c, uncounted } = balancedBilletage(amount);
      expect(countedTotal(c) + uncounted).toBe(amount);
      expect(uncounted).toBeLessThan(25);
    }
  });

  it.each([
    [-3, 0],
    ['-3', 0],
    ['', 0],
    ['   ', 0],
    ['abc', 0],
    [null, 0],
    [undefined, 0],
    ['3.7', 3],
    ['12', 12],
    [4, 4],
    [Number.NaN, 0],
  ])('reads the typed count %j as %i', (typed, count) => {
    expect(countOf(typed)).toBe(count);
  });

  it('adds the counts at their face values, both 500s included', () => {
    const all = counts({});
    for (const d of denominations()) all[d.key] = 1;
    expect(countedTotal(all)).toBe(
      10000 + 5000 + 2000 + 1000 + 500 + 500 + 250 + 200 + 100 + 50 + 25,
    );
    expect(denominations().map((d) => d.key)).toEqual([
      '10000',
      '5000',
      '2000',
      '1000',
      '500',
      'coin_500',
      'coin_250',
      'coin_200',
      'coin_100',
      'coin_50',
      'coin_25',
    ]);
  });

  it('expects the float plus cash takings and installments, less cash paid out', () => {
    const flows = {
      fond_de_caisse: 99999,
      encaissements_especes: 150000,
      recouvrements_especes: 10000,
      decaissements_especes: 5000,
    };
    // The float typed on screen counts, not the one the status carried.
    expect(expectedCash(20000, flows)).toBe(175000);
    expect(expectedCash('20000', { encaissements_especes: '150000' })).toBe(170000);
    expect(expectedCash(20000, null)).toBe(0);
  });

  it.each([
    [0, 'equal', 'Caisse Équilibrée', 'Comptage rigoureusement exact'],
    [500, 'excess', 'Excédent de Caisse', 'Espèces physiques supérieures au solde attendu'],
    [
      -25,
      'shortage',
      'Manquant / Déficit de Caisse',
      'Espèces physiques inférieures au solde attendu',
    ],
  ])('reads a discrepancy of %i', (ecart, kind, title, detail) => {
    expect(discrepancyReading(ecart)).toEqual({ kind, title, detail });
  });

  it('keeps the stored counts it finds, and 0 for the rest', () => {
    expect(storedBilletage({ '10000': 3, coin_25: '2', extra: 9, '5000': -1 })).toEqual(
      counts({ '10000': 3, coin_25: 2 }),
    );
    expect(storedBilletage('not counts')).toEqual(emptyBilletage());
    expect(storedBilletage(null)).toEqual(emptyBilletage());
  });

  it('sends the counts and their total, never the expected cash nor the discrepancy', () => {
    const record = closingRecord(
      '2026-12-15',
      -100,
      { ...counts({ '10000': 2 }), coin_25: -4 as number },
      'RAS',
      'key-1',
    );
    expect(record).toEqual({
      date: '2026-12-15',
      fond_de_caisse: 0,
      total_especes_physique: 20000,
      billetage: counts({ '10000': 2 }),
      notes_cloture: 'RAS',
      idempotency_key: 'key-1',
    });
  });

  it.each([
    [0, 12000, true],
    [0, 0, false],
    [0, -500, false],
    [25, 12000, false],
  ])('asks to confirm a count of %i against %i: %s', (counted, expected, ask) => {
    expect(needsEmptyCountConfirmation(counted, expected)).toBe(ask);
  });
});
