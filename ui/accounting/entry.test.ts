import {
  balanceStatus,
  canValidate,
  entryBody,
  entryRefusal,
  entryTotals,
  freshDraft,
  type FormLine,
} from './entry';

const line = (debit: FormLine['debit'], credit: FormLine['credit'], compte_id = 0): FormLine => ({
  compte_id,
  debit,
  credit,
});

describe('manual entry balance', () => {
  it.each([
    // lines, balanced, can validate, status
    [[line(10000, 0), line(0, 9999.995)], true, true, ' Écriture Équilibrée ✓ '],
    [[line(0, 0), line(0, 0)], true, false, ' Écriture Équilibrée ✓ '],
    [[line(10000, 0), line(0, 9000)], false, false, ' Écart : 1 000 FCFA '],
    [[line('1500', ''), line('', '1500')], true, true, ' Écriture Équilibrée ✓ '],
    [[line('abc', 0), line(0, '')], true, false, ' Écriture Équilibrée ✓ '],
    [[line(100.5, 0), line(0, 100)], false, false, ' Écart : 0,50 FCFA '],
    [[line(5000, 5000), line(0, 0)], true, true, ' Écriture Équilibrée ✓ '],
  ] as const)('%j → balanced %s, validable %s', (lines, balanced, validable, status) => {
    const totals = entryTotals(lines);
    expect(totals.balanced).toBe(balanced);
    expect(canValidate(totals)).toBe(validable);
    expect(balanceStatus(totals)).toBe(status);
  });

  it('starts on OD, today in universal time, no label and two empty lines', () => {
    // 23:30 in Abidjan is still the same UTC day; 00:30 at UTC+1 is the day before in UTC.
    const draft = freshDraft(new Date('2026-03-01T00:30:00+01:00'));
    expect(draft).toEqual({
      journal_code: 'OD',
      date_ecriture: '2026-02-28',
      libelle: '',
      lignes: [line(0, 0), line(0, 0)],
    });
  });

  it('sends every line as typed, numbers for accounts and amounts, the entry label on each line', () => {
    const body = entryBody(
      {
        journal_code: 'OD',
        date_ecriture: '2026-12-01',
        libelle: 'Apport personnel',
        lignes: [line('250000', '', 12), line('', '250000', 3), line(0, 0)],
      },
      'key-1',
    );
    expect(body).toEqual({
      journal_code: 'OD',
      date_ecriture: '2026-12-01',
      libelle: 'Apport personnel',
      lignes: [
        { compte_id: 12, debit: 250000, credit: 0, libelle: 'Apport personnel' },
        { compte_id: 3, debit: 0, credit: 250000, libelle: 'Apport personnel' },
        { compte_id: 0, debit: 0, credit: 0, libelle: 'Apport personnel' },
      ],
      idempotency_key: 'key-1',
    });
  });

  it.each([
    ['unbalanced', 'x', [line(10, 0), line(0, 5)], 'error', "L'écriture n'est pas équilibrée."],
    [
      'no label',
      '  ',
      [line(10, 0), line(0, 10)],
      'warning',
      "Veuillez renseigner le libellé de l'écriture.",
    ],
    [
      'both wrong: balance first',
      '',
      [line(10, 0), line(0, 5)],
      'error',
      "L'écriture n'est pas équilibrée.",
    ],
  ] as const)('refuses before sending: %s', (_, libelle, lignes, kind, text) => {
    const draft = { ...freshDraft(new Date()), libelle, lignes };
    expect(entryRefusal(draft)).toEqual({ kind, text });
  });
});
