import { Injectable } from '@angular/core';

/**
 * The device's connection state as it reports it. Offline, gates pass
 * without asking the service and shop data come from the local caches.
 */
@Injectable({ providedIn: 'root' })
export class NetworkMonitor {
  isOnline(): boolean {
    return globalThis.navigator?.onLine ?? true;
  }
}
