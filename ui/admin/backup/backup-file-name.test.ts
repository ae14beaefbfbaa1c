/// <reference types="node" />
import { backupFileName } from './backup-file-name';

describe('backupFileName', () => {
  const zone = process.env['TZ'];
  // A device one hour ahead of UTC, as in much of the region: its local day starts before the UTC one.
  beforeAll(() => (process.env['TZ'] = 'Africa/Lagos'));
  afterAll(() => (zone === undefined ? delete process.env['TZ'] : (process.env['TZ'] = zone)));

  it.each([
    [
      '00:30 local, still the day before in UTC',
      '2026-03-15T00:30:00+01:00',
      'backup_tobaro_2026-03-14.sql',
    ],
    ['the last minute of the year in UTC', '2026-12-31T23:59:00Z', 'backup_tobaro_2026-12-31.sql'],
    ['the first of the month, padded', '2027-01-01T00:00:00Z', 'backup_tobaro_2027-01-01.sql'],
  ])('%s', (_case, instant, name) => {
    const now = new Date(instant);
    expect(backupFileName(now)).toBe(name);
  });

  it('runs in a zone where the local date differs, so the case above means something', () => {
    expect(new Date('2026-03-15T00:30:00+01:00').getDate()).toBe(15);
  });
});
