import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { Observable, firstValueFrom } from 'rxjs';

import { ApiEndpoints } from '../../core/api/api-endpoints';
import {
  OFFLINE_FALLBACK,
  type OfflineFallback,
  type QueuedKind,
  type ReadKind,
} from '../../core/data/offline-fallback';
import { HistoryService } from './history.service';
import type { ReturnRecord } from './return-correction';

describe('HistoryService', () => {
  let backend: HttpTestingController;
  let history: HistoryService;
  const offlineReads: string[] = [];
  const fallback: OfflineFallback = {
    read: <T>(kind: ReadKind, address: string, online: Observable<T>) => (
      offlineReads.push(`${JSON.stringify(kind)} ${address}`),
      online
    ),
    create: <T>(kind: QueuedKind, body: unknown, send: (b: unknown) => Observable<T>) => (
      offlineReads.push(`queue ${kind}`),
      send(body)
    ),
  };

  beforeEach(() => {
    offlineReads.length = 0;
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(),
        provideHttpClientTesting(),
        { provide: OFFLINE_FALLBACK, useValue: fallback },
      ],
    });
    backend = TestBed.inject(HttpTestingController);
    history = TestBed.inject(HistoryService);
  });

  afterEach(() => backend.verify());

  // A GET that cancels could be replayed by a cache or answered from the local copy, reporting a
  // cancellation that never reached the service.
  it('cancels with a POST that never goes through the offline store', async () => {
    const done = firstValueFrom(history.cancelSale(7));
    const req = backend.expectOne(`${ApiEndpoints.ANNULEVENTE}/7`);
    expect(req.request.method).toBe('POST');
    req.flush({ message: 'Vente annulée avec succès' });
    await done;
    expect(offlineReads).toEqual([]);
  });

  it('sends a return as a plain POST of the record, never queued', async () => {
    const record = { vente_id: 3, produits: [], montant_total: 0, remise: 0, date: 'x' };
    const done = firstValueFrom(history.sendReturn(record as ReturnRecord));
    const req = backend.expectOne(ApiEndpoints.RETOURVENTE);
    expect(req.request.method).toBe('POST');
    expect(req.request.body).toEqual(record);
    req.flush({});
    await done;
    expect(offlineReads).toEqual([]);
  });

  it('reads the list with the pending sales and one sale as the first element of its answer', async () => {
    const list = firstValueFrom(history.getHistory());
    backend.expectOne(ApiEndpoints.VENTEHISTORIQUE).flush([{ id: 1 }]);
    expect(await list).toEqual([{ id: 1 }]);
    const one = firstValueFrom(history.getSale(5));
    backend.expectOne(`${ApiEndpoints.VENTEHISTORIQUE}/5`).flush([{ id: 5 }, { id: 6 }]);
    expect(await one).toEqual({ id: 5 });
    expect(offlineReads).toEqual([
      `{"kind":"local-list","list":"historique"} ${ApiEndpoints.VENTEHISTORIQUE}`,
      `{"kind":"one"} ${ApiEndpoints.VENTEHISTORIQUE}/5`,
    ]);
  });
});
