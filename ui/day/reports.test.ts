import type { DailyReport } from './day-shapes';
import {
  discrepancyBadge,
  fullDayText,
  generationRecord,
  reportAmount,
  reportClosed,
  reportMatches,
  reportPageButtons,
  reportQuery,
} from './reports';

describe('report list helpers', () => {
  it.each([
    [1, 12, [1, 2, 3, 4, 5]],
    [12, 12, [8, 9, 10, 11, 12]],
    [6, 12, [4, 5, 6, 7, 8]],
    [2, 12, [1, 2, 3, 4, 5]],
    [11, 12, [8, 9, 10, 11, 12]],
    [2, 3, [1, 2, 3]],
    [1, 1, [1]],
    [1, 0, [1]],
  ])('shows pages around %i of %i', (current, last, shown) => {
    expect(reportPageButtons(current, last)).toEqual(shown);
  });

  const report: DailyReport = {
    id: 1,
    date: '2025-01-06',
    boutique: { nom: 'Quincaillerie Diallo' },
  };

  it.each([
    ['janv', false],
    ['2025-01', true],
    ['DIALLO', true],
    ['  ', true],
    ['lundi', false],
  ])('quick search %j finds the report: %s', (text, found) => {
    expect(reportMatches(report, text)).toBe(found);
  });

  it.each([
    ['2025-01-06', 'lundi 6 janvier 2025'],
    ['2025-01-05', 'dimanche 5 janvier 2025'],
    ['2024-02-29 10:00:00', 'jeudi 29 février 2024'],
    ['', ''],
    [null, ''],
  ])('writes %j in full', (value, text) => {
    expect(fullDayText(value)).toBe(text);
  });

  it.each([
    [0, ' Équilibré (0 F) ', 'equal'],
    [-2500, '-2 500 F', 'shortage'],
    [1500, '+1 500 F', 'excess'],
    [null, ' Équilibré (0 F) ', 'equal'],
  ])('badges a discrepancy of %j', (ecart, text, kind) => {
    expect(discrepancyBadge(ecart)).toEqual({ text, kind });
  });

  it('counts a day closed by its status or by a counted total', () => {
    expect(reportClosed({ id: 1, date: 'x', statut_cloture: 'cloture' })).toBe(true);
    expect(reportClosed({ id: 1, date: 'x', total_especes_physique: 0 })).toBe(true);
    expect(reportClosed({ id: 1, date: 'x', total_especes_physique: null })).toBe(false);
  });

  it('writes amounts in the shop currency, FCFA by default', () => {
    expect(reportAmount(125000, 'XOF')).toBe('125 000 XOF');
    expect(reportAmount('125000', '')).toBe('125 000 FCFA');
    expect(reportAmount(undefined, null)).toBe('0 FCFA');
  });

  it.each([
    [2, '', '', '3', { page: '2', boutique_id: '3' }],
    [1, '2025-01-01', '', null, { page: '1', start_date: '2025-01-01' }],
    [
      1,
      '2025-01-01',
      '2025-01-31',
      'null',
      { page: '1', start_date: '2025-01-01', end_date: '2025-01-31' },
    ],
    [1, '', '', 'undefined', { page: '1' }],
  ])('queries page %i from %j to %j in shop %j', (page, start, end, shop, query) => {
    expect(reportQuery(page, start, end, shop)).toEqual(query);
  });

  it.each([
    ['7', { date: '2026-12-15', boutique_id: 7 }],
    [null, { date: '2026-12-15' }],
    ['', { date: '2026-12-15' }],
    ['null', { date: '2026-12-15' }],
  ])('generates for the stored shop %j', (shop, body) => {
    expect(generationRecord('2026-12-15', shop)).toEqual(body);
  });
});
