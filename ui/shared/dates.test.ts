import { dayText, dayTimeText, isoDay, longDayText, shortDayText, timeText } from './dates';

describe('dates', () => {
  it.each([
    ['2025-03-05 14:07:00', '05/03/2025', '14:07', '5 mars 2025', '05 mars 2025'],
    ['2025-12-31', '31/12/2025', '00:00', '31 décembre 2025', '31 déc. 2025'],
    ['2025-08-01T09:30', '01/08/2025', '09:30', '1 août 2025', '01 août 2025'],
  ] as const)('%s', (raw, day, time, long, short) => {
    expect([dayText(raw), timeText(raw), longDayText(raw), shortDayText(raw)]).toEqual([
      day,
      time,
      long,
      short,
    ]);
    expect(dayTimeText(raw)).toBe(`${day} ${time}`);
  });

  it('shows a zoned instant in the device time', () => {
    const raw = '2025-03-05T23:30:00Z';
    const d = new Date(raw);
    expect(dayText(raw)).toBe(
      `${String(d.getDate()).padStart(2, '0')}/${String(d.getMonth() + 1).padStart(2, '0')}/${d.getFullYear()}`,
    );
  });

  it.each([[null], [undefined], [''], ['pas une date'], [42]])('%j shows nothing', (raw) => {
    expect(dayText(raw)).toBe('');
    expect(dayTimeText(raw)).toBe('');
    expect(longDayText(raw)).toBe('');
  });

  it('gives the device day as year-month-day', () => {
    expect(isoDay(new Date(2026, 0, 5, 23, 59))).toBe('2026-01-05');
  });
});
