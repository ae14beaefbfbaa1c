import { Injectable, inject } from '@angular/core';
import { Observable, map } from 'rxjs';

import { ApiEndpoints } from '../../core/api/api-endpoints';
import { listOf } from '../../core/api/list-answer';
import { DataService } from '../../core/data/data.service';
import type { ReturnRecord } from './return-correction';

/**
 * The history's calls. The list comes with the device's pending sales first
 * and, offline, from the local copy; a correction and a cancellation only
 * ever come from the service.
 */
@Injectable({ providedIn: 'root' })
export class HistoryService {
  private readonly data = inject(DataService);

  getYears(): Observable<unknown[]> {
    return this.data.getAll<unknown>(ApiEndpoints.ANNEEVENTE).pipe(map((a) => listOf(a)));
  }

  getHistory(): Observable<unknown[]> {
    return this.data
      .getSalesHistory<unknown>(ApiEndpoints.VENTEHISTORIQUE)
      .pipe(map((a) => listOf(a)));
  }

  /** One sale with its current lines (the first element of the answer), or null. */
  getSale(id: number | string): Observable<unknown> {
    return this.data
      .getById<unknown>(ApiEndpoints.VENTEHISTORIQUE, id)
      .pipe(map((a) => listOf(a)[0] ?? (Array.isArray(a) ? null : a) ?? null));
  }

  sendReturn(record: ReturnRecord): Observable<unknown> {
    return this.data.add<unknown>(ApiEndpoints.RETOURVENTE, record);
  }

  /**
   * A POST, not the GET the service also accepts: a GET that changes data
   * may be replayed by a cache or a prefetcher, and a read may be answered
   * from the local copy, which would report a cancellation that never happened.
   */
  cancelSale(id: number | string): Observable<unknown> {
    return this.data.add<unknown>(`${ApiEndpoints.ANNULEVENTE}/${encodeURIComponent(id)}`, {});
  }
}
