import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable, catchError, map, of, timeout } from 'rxjs';

import { ApiEndpoints } from '../api/api-endpoints';
import { NetworkMonitor } from '../network/network-monitor';
import { StorageKeys, boutiqueCacheKey, localStore } from '../session/storage-keys';
import { boutiqueRecordFrom } from './boutique-record';
import type { Nature } from './nature';
import { listOf } from '../api/list-answer';

/** A shop as the selection grid shows it. */
export interface BoutiqueSummary {
  readonly id: number | string;
  readonly nom: string;
  readonly adresse?: string | null;
  readonly telephone?: string | null;
  readonly couleur_principale?: string | null;
  readonly couleur_secondaire?: string | null;
  readonly nature?: Nature | null;
}

const LIST_TIMEOUT_MS = 10_000;

/** The shops the signed-in user may enter, online or from the last list seen. */
@Injectable({ providedIn: 'root' })
export class ShopDirectory {
  private readonly http = inject(HttpClient);
  private readonly network = inject(NetworkMonitor);

  /** Never fails: offline or on failure the cached list (possibly empty) answers. */
  loadShops(): Observable<BoutiqueSummary[]> {
    if (!this.network.isOnline()) return of(this.cachedShops());
    return this.http.get<unknown>(ApiEndpoints.BOUTIQUES).pipe(
      timeout(LIST_TIMEOUT_MS),
      map((answer) => {
        const shops = listOf<BoutiqueSummary>(answer);
        if (shops.length > 0) this.remember(shops);
        return shops;
      }),
      catchError(() => of(this.cachedShops())),
    );
  }

  /** The name of one shop as the service has it, trimmed (may be empty). */
  readShopName(id: string): Observable<string> {
    return this.http
      .get<unknown>(`${ApiEndpoints.BOUTIQUES}/${id}`)
      .pipe(map((answer) => boutiqueRecordFrom(answer, id).nom.trim()));
  }

  private remember(shops: BoutiqueSummary[]): void {
    localStore.set(StorageKeys.boutiquesListCache, JSON.stringify(shops));
    for (const shop of shops) {
      if (shop && shop.id !== undefined && shop.id !== null) {
        localStore.set(boutiqueCacheKey(shop.id), JSON.stringify(shop));
      }
    }
  }

  private cachedShops(): BoutiqueSummary[] {
    return listOf<BoutiqueSummary>(localStore.getJson(StorageKeys.boutiquesListCache));
  }
}
