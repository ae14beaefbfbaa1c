import { Injectable } from '@angular/core';

import { StorageKeys, localStore } from '../session/storage-keys';
import { OfflineDb } from './offline-db';
import { OfflineStore } from './offline-store';
import { shopScope } from './shop-scope';

/** The page's offline sale store, scoped by the stored current shop. */
@Injectable({ providedIn: 'root' })
export class OfflineStoreService extends OfflineStore {
  constructor() {
    super({
      db: new OfflineDb(() => globalThis.indexedDB),
      shop: () => shopScope(localStore.get(StorageKeys.boutiqueId)),
    });
  }
}
