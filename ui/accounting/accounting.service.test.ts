import { TestBed } from '@angular/core/testing';
import { firstValueFrom, of } from 'rxjs';

import { ApiEndpoints } from '../core/api/api-endpoints';
import { DataService } from '../core/data/data.service';
import { AccountingService } from './accounting.service';

describe('AccountingService', () => {
  let answer: unknown;
  const data = {
    getAll: vi.fn(() => of(answer)),
    add: vi.fn(() => of({ message: 'ok' })),
  };
  const books = `${ApiEndpoints.API_URL}/comptabilite`;

  beforeEach(() => {
    vi.clearAllMocks();
    TestBed.configureTestingModule({ providers: [{ provide: DataService, useValue: data }] });
  });

  it('fills the entries from a bare array and from an object with data', async () => {
    const service = TestBed.inject(AccountingService);
    const entry = { numero_piece: 'OD-1', lignes: [] };
    answer = [entry];
    expect(await firstValueFrom(service.getEntries({}))).toEqual([entry]);
    answer = { data: [entry], current_page: 1 };
    expect(await firstValueFrom(service.getEntries({}))).toEqual([entry]);
    answer = null;
    expect(await firstValueFrom(service.getEntries({}))).toEqual([]);
  });

  it.each([
    ['a search of spaces sends none', { search: '   ' }, `${books}/ecritures`],
    [
      'each filter by its name',
      { journal_id: '3', date_debut: '2026-01-01', date_fin: '2026-01-31', search: ' VT ' },
      `${books}/ecritures?journal_id=3&date_debut=2026-01-01&date_fin=2026-01-31&search=VT`,
    ],
  ])('entries: %s', async (_, filter, address) => {
    answer = [];
    await firstValueFrom(TestBed.inject(AccountingService).getEntries(filter));
    expect(data.getAll).toHaveBeenCalledWith(address);
  });

  it('asks the statements with only the dates that are set, the ledger with its account', async () => {
    const service = TestBed.inject(AccountingService);
    answer = {};
    await firstValueFrom(service.getTrialBalance({}));
    await firstValueFrom(service.getBalanceSheet({ date_fin: '2026-12-31' }));
    await firstValueFrom(service.getIncomeStatement({ date_debut: '2026-01-01' }));
    answer = [];
    await firstValueFrom(service.getLedger({}, 5));
    await firstValueFrom(service.getLedger({}, null));
    expect(data.getAll.mock.calls.map((c) => (c as unknown[])[0])).toEqual([
      `${books}/balance`,
      `${books}/bilan?date_fin=2026-12-31`,
      `${books}/compte-resultat?date_debut=2026-01-01`,
      `${books}/grand-livre?compte_id=5`,
      `${books}/grand-livre`,
    ]);
  });

  it('answers an empty statement when the service sends something else than an object', async () => {
    answer = [];
    expect(await firstValueFrom(TestBed.inject(AccountingService).getTrialBalance({}))).toEqual({});
  });
});
