import { TestBed } from '@angular/core/testing';
import { firstValueFrom, of, type Observable } from 'rxjs';

import { ApiEndpoints } from '../core/api/api-endpoints';
import { DataService } from '../core/data/data.service';
import { CreditsService } from './credits.service';

describe('CreditsService', () => {
  const data = {
    getAll: vi.fn<(address: string) => Observable<unknown>>(() => of([])),
    getById: vi.fn<(address: string, id: string | number) => Observable<unknown>>(() => of(null)),
    getSalesHistory: vi.fn<(address: string) => Observable<unknown>>(() => of([])),
    add: vi.fn<(address: string, body: unknown) => Observable<unknown>>(() => of({})),
  };
  let service: CreditsService;

  beforeEach(() => {
    vi.clearAllMocks();
    TestBed.configureTestingModule({ providers: [{ provide: DataService, useValue: data }] });
    service = TestBed.inject(CreditsService);
  });

  // The reads go through the cached reads, so that the last answer stands in offline.
  it('reads lists and files through the cached reads', async () => {
    data.getAll.mockReturnValueOnce(of({ data: [{ id: 3 }] }));
    expect(await firstValueFrom(service.getProformas())).toEqual([{ id: 3 }]);
    expect(data.getAll).toHaveBeenLastCalledWith(ApiEndpoints.PROFORMAS);

    data.getAll.mockReturnValueOnce(of(null));
    expect(await firstValueFrom(service.getCredits())).toEqual([]);
    expect(data.getAll).toHaveBeenLastCalledWith(ApiEndpoints.CREDITS);

    data.getAll.mockReturnValueOnce(of(null));
    expect((await firstValueFrom(service.getAgingBalance())).total_receivables).toBe(0);
    expect(data.getAll).toHaveBeenLastCalledWith(ApiEndpoints.CLIENT_AGING);

    data.getById.mockReturnValueOnce(of({ id: 42 }));
    expect(await firstValueFrom(service.getFile(42))).toEqual({ id: 42 });
    expect(data.getById).toHaveBeenLastCalledWith(ApiEndpoints.CREDIT_STATEMENT, 42);

    data.getById.mockReturnValueOnce(of('pas un dossier'));
    expect(await firstValueFrom(service.getFile(42))).toBeNull();

    await firstValueFrom(service.getMovements(42));
    expect(data.getById).toHaveBeenLastCalledWith(ApiEndpoints.CREDIT_STATEMENT, '42/history');

    // The delivery notes come from the history read that puts the pending sales first.
    await firstValueFrom(service.getSales());
    expect(data.getSalesHistory).toHaveBeenCalledWith(ApiEndpoints.VENTEHISTORIQUE);
  });

  it('posts installments and conversions to their addresses', async () => {
    const record = {
      vente_id: 4,
      montant: 100,
      date_paiement: '2026-12-15',
      mode_paiement: 'Espèces',
      notes: '',
      idempotency_key: 'k',
    };
    await firstValueFrom(service.recordInstallment(record));
    expect(data.add).toHaveBeenLastCalledWith(ApiEndpoints.CREDIT_PAYMENTS, record);
    await firstValueFrom(
      service.convertProforma(9, { type_paiement: 'contant', montant_avance: 0 }),
    );
    expect(data.add).toHaveBeenLastCalledWith(`${ApiEndpoints.PROFORMAS}/9/convert`, {
      type_paiement: 'contant',
      montant_avance: 0,
    });
  });
});
