import { Injectable, inject } from '@angular/core';
import { Observable, map } from 'rxjs';

import { ApiEndpoints } from '../../core/api/api-endpoints';
import { listOf } from '../../core/api/list-answer';
import { DataService } from '../../core/data/data.service';
import type { ShopCard, Transfer, TransferRequest } from './transfer-model';

/** Transfers between the owner's shops. None of these calls has an offline path. */
@Injectable({ providedIn: 'root' })
export class TransferService {
  private readonly data = inject(DataService);

  list(): Observable<Transfer[]> {
    return this.data.getAll<unknown>(ApiEndpoints.TRANSFERTS).pipe(map((a) => listOf<Transfer>(a)));
  }

  get(id: number): Observable<Transfer> {
    return this.data.getById<Transfer>(ApiEndpoints.TRANSFERTS, id);
  }

  partners(): Observable<ShopCard[]> {
    return this.data
      .getAll<unknown>(ApiEndpoints.TRANSFERT_BOUTIQUES)
      .pipe(map((a) => listOf<ShopCard>(a)));
  }

  send(body: TransferRequest): Observable<{ message?: string; transfert?: Transfer }> {
    return this.data.add<{ message?: string; transfert?: Transfer }>(ApiEndpoints.TRANSFERTS, body);
  }
}
