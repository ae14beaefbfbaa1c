import { InjectionToken } from '@angular/core';
import type { Observable } from 'rxjs';

/** The lists the offline store keeps record by record, and answers itself when the service cannot. */
export type LocalList = 'produits' | 'categories' | 'clients' | 'historique';

/** How a read's answer is used when the service cannot give it; the caller says which. */
export type ReadKind =
  /** The remembered answer, or an empty list. */
  | { readonly kind: 'remembered' }
  /** A list the offline store keeps: answered from the local records (pending sales first in the history). */
  | { readonly kind: 'local-list'; readonly list: LocalList }
  /** One record: the remembered answer, or nothing. */
  | { readonly kind: 'one' }
  /** One product: the local product with this id, then the remembered answer. */
  | { readonly kind: 'product'; readonly id: string }
  /** A list by period or limit: remembered answer or an empty list, and the service's refusals stay refusals. */
  | { readonly kind: 'list' }
  /** A day's figures: remembered answer or one element with `nombre` 0, `total` 0. */
  | { readonly kind: 'day' };

/** The records the offline store can queue when the service cannot take them. */
export type QueuedKind = 'vente' | 'produit' | 'categorie';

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
  create<T>(kind: QueuedKind, body: unknown, send: (body: unknown) => Observable<T>): Observable<T>;
}

/** Without the offline sale store (the page installs it at start) every request goes to the network. */
export const networkOnly: OfflineFallback = {
  read: (_kind, _address, online) => online,
  create: (_kind, body, send) => send(body),
};

export const OFFLINE_FALLBACK = new InjectionToken<OfflineFallback>('OFFLINE_FALLBACK', {
  providedIn: 'root',
  factory: () => networkOnly,
});
