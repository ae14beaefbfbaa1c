import { Injectable, inject } from '@angular/core';
import { Observable, map } from 'rxjs';

import { ApiEndpoints } from '../../core/api/api-endpoints';
import { listOf } from '../../core/api/list-answer';
import { DataService } from '../../core/data/data.service';
import type { ShopFormValue } from './shop-form-values';
import type { NetworkReportRow, ShopRecord, ShopStats } from './shop-record';

/** What the service may answer to a shop's creation or update. */
export interface ShopSaved {
  readonly boutique?: ShopRecord | null;
  readonly message?: string;
}

/** The shop and its manager, created together. */
export interface ShopWithManager {
  readonly boutique: ShopFormValue;
  readonly manager: {
    readonly name: string;
    readonly email: string;
    readonly password: string;
    readonly telephone: string;
  };
}

/** The owner's calls on the shops of the account. */
@Injectable({ providedIn: 'root' })
export class ShopAdminService {
  private readonly data = inject(DataService);

  getShops(): Observable<ShopRecord[]> {
    return this.data
      .getAll<unknown>(ApiEndpoints.BOUTIQUES)
      .pipe(map((answer) => listOf<ShopRecord>(answer)));
  }

  getNetworkReport(): Observable<NetworkReportRow[]> {
    return this.data
      .getAll<unknown>(`${ApiEndpoints.API_URL}/boutiques-reports`)
      .pipe(map((answer) => listOf<NetworkReportRow>(answer)));
  }

  createShop(shop: ShopFormValue): Observable<ShopSaved | null> {
    return this.data.add<ShopSaved | null>(ApiEndpoints.BOUTIQUES, shop);
  }

  updateShop(id: number | string, shop: ShopFormValue): Observable<ShopSaved | null> {
    return this.data.updateCat<ShopSaved | null>(ApiEndpoints.BOUTIQUES, id, shop);
  }

  deleteShop(id: number | string): Observable<unknown> {
    return this.data.delete(ApiEndpoints.BOUTIQUES, id);
  }

  /** Blocks an open shop, or reopens a blocked one. */
  toggleShopStatus(id: number | string): Observable<unknown> {
    return this.data.add(`${ApiEndpoints.BOUTIQUES}/${id}/toggle-status`, {});
  }

  createShopWithManager(body: ShopWithManager): Observable<unknown> {
    return this.data.add(ApiEndpoints.BOUTIQUES_STORE_WITH_MANAGER, body);
  }

  getShopStats(id: number | string): Observable<ShopStats | null> {
    return this.data.getById<ShopStats | null>(ApiEndpoints.BOUTIQUES, `${id}/stats`);
  }
}
