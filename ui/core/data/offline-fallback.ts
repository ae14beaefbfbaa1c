import { InjectionToken } from '@angular/core';
import type { Observable } from 'rxjs';

/** How a read's answer is used when the service cannot give it. */
export type ReadKind =
  /** `getAll`: fallbacks by kind of address (products, categories, customers, history, other). */
  | 'all'
  /** `getById`: the remembered answer, or the local product. */
  | 'one'
  /** `getByAnnee`, `getByMois`, `getByIntervalle`, `getByLimit`: remembered answer or an empty list. */
  | 'list'
  /** `getByJour`: remembered answer or one element with `nombre` 0, `total` 0. */
  | 'day';

/**
 * Where the data service's requests meet the offline sale store. A read
 * receives the online request (not yet subscribed); a creation receives how
 * to send a body, so that the store can stamp the body before it leaves
 * (a sale carries its offline id from its first send). Both answer in the
 * request's place: from the network, from the local database, or by
 * queueing the write.
 */
export interface OfflineFallback {
  read<T>(kind: ReadKind, address: string, online: Observable<T>): Observable<T>;
  create<T>(address: string, body: unknown, send: (body: unknown) => Observable<T>): Observable<T>;
}

/** Without the offline sale store (the page installs it at start) every request goes to the network. */
export const networkOnly: OfflineFallback = {
  read: (_kind, _address, online) => online,
  create: (_address, body, send) => send(body),
};

export const OFFLINE_FALLBACK = new InjectionToken<OfflineFallback>('OFFLINE_FALLBACK', {
  providedIn: 'root',
  factory: () => networkOnly,
});
