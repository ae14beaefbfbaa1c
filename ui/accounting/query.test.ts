import { documentParams, queryString } from './query';

describe('query values', () => {
  it.each([
    [{}, ''],
    [{ search: '   ' }, ''],
    [{ classe: 6, search: ' 57 ' }, '?classe=6&search=57'],
    [{ journal_id: '', date_debut: '2026-01-01', search: null }, '?date_debut=2026-01-01'],
    [{ search: 'Caisse & co' }, '?search=Caisse%20%26%20co'],
  ])('%j → %j', (values, query) => {
    expect(queryString(values)).toBe(query);
  });

  it('keeps numbers and trimmed text for a document request', () => {
    expect(
      documentParams({ start_date: '', end_date: '2026-12-31', journal_id: 3, search: ' ' }),
    ).toEqual({
      end_date: '2026-12-31',
      journal_id: 3,
    });
  });
});
