import { frMoney, frNumber, fullDate, reference, shortDate } from './history-format';
import { historySale, type HistorySale } from './history-row';

const N = '\u202f';

function sale(fields: Record<string, unknown>): HistorySale {
  const s = historySale({ id: 1, ...fields });
  if (!s) throw new Error('no sale');
  return s;
}

describe('history formats', () => {
  it.each([
    [0, '0'],
    [999, '999'],
    [4000, `4${N}000`],
    [1234567, `1${N}234${N}567`],
    [-25000, `-25${N}000`],
    [2.5, '2,5'],
    [1500.25, `1${N}500,25`],
    [0.1 + 0.2, '0,3'],
  ])('groups %s as %s', (value, text) => {
    expect(frNumber(value)).toBe(text);
  });

  it('rounds money to whole francs', () => {
    expect(frMoney(1999.6)).toBe(`2${N}000`);
  });

  it.each([
    [{ id: 7 }, '0007'],
    [{ id: 12345 }, '12345'],
    [{ id: 'off_1700000000000_ab12', is_offline: true }, 'off_1700000000000_ab12'],
  ])('references %j as %s', (fields, text) => {
    expect(reference(sale(fields))).toBe(text);
  });

  it.each([
    ['2025-01-05 10:00:00', '05 janv. 2025', 'dimanche 5 janvier 2025'],
    ['2024-08-15', '15 août 2024', 'jeudi 15 août 2024'],
    ['2026-12-31T23:59:59', '31 déc. 2026', 'jeudi 31 décembre 2026'],
    ['pas une date', 'pas une date', 'pas une date'],
  ])('dates %s as %s and %s', (date, short, full) => {
    const s = sale({ date_vente: date });
    expect(shortDate(s)).toBe(short);
    expect(fullDate(s)).toBe(full);
  });
});
