import {
  breakdownSlices,
  deleteQuestion,
  expenseProblems,
  expenseRecord,
  fieldsOf,
  methodBadge,
  monthlySeries,
  newExpenseFields,
  titleCase,
  yearChoices,
  type ExpenseFields,
} from './expense';
import { breakdownChart, monthlyChart } from './expense-charts';
import { expensePageOf } from './expenses.service';

const valid: ExpenseFields = {
  type: 'loyer',
  date: '2026-12-15',
  montant: 75000,
  mode_paiement: 'especes',
  beneficiaire: 'Propriétaire',
  reference_piece: 'REC-44',
  description: 'Loyer de décembre',
  boutique_id: '3',
};

describe('expense form rules', () => {
  it.each<[string, Partial<ExpenseFields>, string[]]>([
    ['a complete expense', {}, []],
    ['an amount of 0', { montant: 0 }, []],
    ['an amount typed "0"', { montant: '0' }, []],
    ['no type', { type: '' }, ['type']],
    ['a type outside the list', { type: 'Loyer' }, ['type']],
    ['no date', { date: '' }, ['date']],
    ['an emptied amount', { montant: '' }, ['montant']],
    ['a negative amount', { montant: -1 }, ['montant']],
    ['an unknown method', { mode_paiement: 'bitcoin' }, ['mode_paiement']],
    ['no current shop', { boutique_id: '' }, ['boutique_id']],
    ['a shop stored as "null"', { boutique_id: 'null' }, ['boutique_id']],
  ])('%s', (_case, change, fields) => {
    expect(Object.keys(expenseProblems({ ...valid, ...change })).sort()).toEqual(fields.sort());
  });

  it('starts a new expense today (universal day), in cash, in the current shop', () => {
    // 23:30 on 31 December at UTC−1 is already 1 January in universal time.
    const now = new Date('2027-01-01T00:30:00Z');
    expect(newExpenseFields(now, '3')).toMatchObject({
      date: '2027-01-01',
      montant: 0,
      mode_paiement: 'especes',
      type: '',
      boutique_id: '3',
    });
    expect(newExpenseFields(now, null).boutique_id).toBe('');
  });

  it('sends the eight fields, the amount and the shop as numbers', () => {
    expect(expenseRecord({ ...valid, montant: '0' })).toEqual({
      type: 'loyer',
      montant: 0,
      mode_paiement: 'especes',
      beneficiaire: 'Propriétaire',
      reference_piece: 'REC-44',
      description: 'Loyer de décembre',
      date: '2026-12-15',
      boutique_id: 3,
    });
  });

  it('fills the form from `montant`, else `amount`, with cash for a missing method', () => {
    expect(
      fieldsOf({ id: 1, type: 'transport', amount: 2500, date: '2026-12-01T00:00:00' }),
    ).toEqual({
      type: 'transport',
      date: '2026-12-01',
      montant: 2500,
      mode_paiement: 'especes',
      beneficiaire: '',
      reference_piece: '',
      description: '',
      boutique_id: '',
    });
    expect(
      fieldsOf({ id: 1, montant: 0, amount: 9, mode_paiement: 'cheque', boutique_id: 4 }),
    ).toMatchObject({
      montant: 0,
      mode_paiement: 'cheque',
      boutique_id: '4',
    });
  });
});

describe('expense display', () => {
  it.each([
    ['especes', ' Espèces '],
    [null, ' Espèces '],
    ['', ' Espèces '],
    ['orange_money', ' Orange M. '],
    ['moov_money', ' Moov M. '],
    ['wave', ' Wave '],
    ['cheque', 'Cheque'],
    ['virement', 'Virement'],
    ['bitcoin', null],
  ])('badges the method %j', (code, badge) => {
    expect(methodBadge(code)).toBe(badge);
  });

  it.each([
    ['achat marchandise', 'Achat Marchandise'],
    ['électricité', 'Électricité'],
    ['LOYER', 'Loyer'],
    [null, ''],
  ])('title-cases %j', (text, shown) => {
    expect(titleCase(text)).toBe(shown);
  });

  it('asks before deleting, with the amount and the type', () => {
    expect(deleteQuestion({ id: 1, montant: 75000, type: 'loyer' })).toBe(
      ' Êtes-vous sûr de vouloir supprimer la dépense de 75 000 FCFA (loyer) ? Cette action est irréversible. ',
    );
  });

  it('offers this year and the five before it, newest first', () => {
    expect(yearChoices(new Date(2026, 5, 1))).toEqual([2026, 2025, 2024, 2023, 2022, 2021]);
  });

  it('draws 0 for every month but those the answer names', () => {
    expect(monthlySeries([{ month: 3, total: 25000 }])).toEqual([
      0, 0, 25000, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    ]);
    expect(
      monthlySeries([
        { month: 13, total: 5 },
        { month: 0, total: 5 },
        { month: 12, total: 'x' },
      ]),
    ).toEqual(Array(12).fill(0));
    expect(monthlySeries(null)).toEqual(Array(12).fill(0));
  });

  it('builds both charts of a year, empty when the year has no expense', () => {
    const empty = { total_year: 0, monthly_evolution: [], breakdown_by_type: [] };
    expect(monthlyChart(empty).data.datasets[0].data).toEqual(Array(12).fill(0));
    expect(monthlyChart(empty).data.labels).toEqual([
      'Jan',
      'Féb',
      'Mar',
      'Avr',
      'Mai',
      'Jun',
      'Jul',
      'Août',
      'Sep',
      'Oct',
      'Nov',
      'Déc',
    ]);
    expect(monthlyChart(empty).data.datasets[0].label).toBe('Dépenses mensuelles (FCFA)');
    expect(breakdownChart({}).data.datasets[0].data).toEqual([]);
    const seven = Array.from({ length: 7 }, (_, i) => ({ type: `t${i}`, total: i + 1 }));
    const doughnut = breakdownChart({ breakdown_by_type: seven });
    expect(doughnut.data.labels).toEqual(seven.map((s) => s.type));
    expect(doughnut.data.datasets[0].backgroundColor).toEqual([
      '#6b3afd',
      '#10b981',
      '#f59e0b',
      '#ef4444',
      '#8b5cf6',
      '#ec4899',
      '#6b3afd',
    ]);
    expect(breakdownSlices([{ type: 'loyer', total: 'x' }])).toEqual({
      labels: ['loyer'],
      totals: [0],
    });
  });

  it('reads a page of expenses, a bare list or nothing', () => {
    expect(
      expensePageOf({ data: [{ id: 1 }], current_page: 3, last_page: 12, total: 170 }),
    ).toEqual({
      data: [{ id: 1 }],
      current_page: 3,
      last_page: 12,
      total: 170,
    });
    expect(expensePageOf([{ id: 1 }])).toEqual({
      data: [{ id: 1 }],
      current_page: 1,
      last_page: 1,
      total: 1,
    });
    expect(expensePageOf(null)).toEqual({ data: [], current_page: 1, last_page: 1, total: 0 });
  });
});
