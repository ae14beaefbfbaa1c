import {
  installmentModes,
  installmentDone,
  installmentProblem,
  installmentRecord,
  newIdempotencyKey,
  shortcutAmount,
} from './installment';

describe('installment', () => {
  it.each([
    [1002, 25, 251],
    [1002, 50, 501],
    [1002, 100, 1002],
    [1001, 50, 501],
    [3, 25, 1],
    [2, 25, 1],
    [1, 25, 0],
    [0, 25, null],
    [-500, 50, null],
    [Number.NaN, 50, null],
  ] as const)('%s × %s%% → %s (halves upward)', (balance, percent, expected) => {
    expect(shortcutAmount(balance, percent)).toBe(expected);
  });

  it.each([
    [5000, 5000, null],
    [5001, 5000, 'Le versement ne peut pas dépasser le solde restant (5 000 F)'],
    [0, 5000, 'Veuillez saisir un montant supérieur à 0'],
    [-10, 5000, 'Veuillez saisir un montant supérieur à 0'],
    [Number.NaN, 5000, 'Veuillez saisir un montant supérieur à 0'],
    [100.5, 5000, 'Le montant doit être un nombre entier de FCFA'],
    [1, 5000, null],
  ] as const)('%s against a balance of %s', (amount, balance, problem) => {
    expect(installmentProblem(amount, balance)).toBe(problem);
  });

  it('sends the texts of the modes, today for an empty date, and the key it was given', () => {
    expect(installmentModes().map((m) => m.value)).toEqual([
      'Espèces',
      'Mobile Money',
      'Virement',
      'Chèque',
    ]);
    expect(
      installmentRecord(
        12,
        { amount: 2500, date: '', mode: 'Chèque', notes: '' },
        'k1',
        '2026-12-15',
      ),
    ).toEqual({
      vente_id: 12,
      montant: 2500,
      date_paiement: '2026-12-15',
      mode_paiement: 'Chèque',
      notes: '',
      idempotency_key: 'k1',
    });
    expect(
      installmentRecord(
        12,
        { amount: 1, date: '2026-12-01', mode: 'Espèces', notes: 'N° 4' },
        'k',
        '2026-12-15',
      ).date_paiement,
    ).toBe('2026-12-01');
  });

  it('words the success with grouped amounts, and makes a different key each time', () => {
    expect(installmentDone(12500)).toBe('Versement de 12 500 F enregistré avec succès');
    const keys = new Set(Array.from({ length: 20 }, () => newIdempotencyKey()));
    expect(keys.size).toBe(20);
  });
});
