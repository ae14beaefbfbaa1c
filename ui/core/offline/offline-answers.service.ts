import { Injectable, inject } from '@angular/core';
import { Observable, catchError, defer, from, map, switchMap, throwError } from 'rxjs';

import type { LocalList, OfflineFallback, QueuedKind, ReadKind } from '../data/offline-fallback';
import { NetworkMonitor } from '../network/network-monitor';
import { mergeHistory } from './history-merge';
import { OfflineStoreService } from './offline-store.service';
import { currentViewer, forViewer } from './viewer-fields';

export const QueuedTexts = {
  vente:
    'Vente enregistrée en local (mode hors-ligne). Elle sera synchronisée au retour du réseau.',
  produit:
    'Produit enregistré en mode hors-ligne. Il est immédiatement disponible et sera synchronisé dès le retour de la connexion.',
  categorie:
    'Catégorie enregistrée en mode hors-ligne. Elle sera synchronisée dès le retour de la connexion.',
} as const;

/** What a failed read answers when it has nothing better. */
function emptyAnswer(kind: ReadKind): unknown {
  return kind.kind === 'day' ? [{ nombre: 0, total: 0 }] : [];
}

/** A list the store keeps, or the answer remembered for the address. */
type ListTarget = LocalList | 'other';

/**
 * The data service's answers when the service cannot give them: reads come
 * from the local store in the way the caller chose, and the sales, products
 * and categories the caller asked to queue are queued. A request that fails
 * while the device says it is offline counts as unreachable, like status 0.
 */
@Injectable({ providedIn: 'root' })
export class OfflineAnswers implements OfflineFallback {
  private readonly store = inject(OfflineStoreService);
  private readonly network = inject(NetworkMonitor);

  /**
   * Every read answer, from the service or the local database, is cut to
   * what the signed-in user may see: the local database holds what any user
   * of the device read.
   */
  read<T>(kind: ReadKind, address: string, online: Observable<T>): Observable<T> {
    return this.answerRead<T>(kind, address, online).pipe(
      map((answer) => forViewer(answer, currentViewer())),
    );
  }

  private answerRead<T>(kind: ReadKind, address: string, online: Observable<T>): Observable<T> {
    return defer(() => {
      const offline = !this.network.isOnline();
      switch (kind.kind) {
        case 'remembered':
        case 'local-list': {
          const target: ListTarget = kind.kind === 'local-list' ? kind.list : 'other';
          if (offline) return from(this.listOffline(target, address));
          return online.pipe(
            switchMap((answer) => from(this.listAnswered(target, address, answer))),
            catchError((failure: unknown) => from(this.listFailed(target, address, failure))),
          );
        }
        case 'one':
        case 'product': {
          const productId = kind.kind === 'product' ? kind.id : null;
          if (offline) return from(this.oneOffline(productId, address));
          return online.pipe(
            switchMap((answer) => from(this.remembered(address, answer))),
            catchError((failure: unknown) => from(this.oneFailed(productId, address, failure))),
          );
        }
        default:
          if (offline) return from(this.recallOr(address, emptyAnswer(kind)));
          return online.pipe(
            switchMap((answer) => from(this.remembered(address, answer))),
            catchError((failure: unknown) =>
              this.unreachable(failure)
                ? from(this.recallOr(address, emptyAnswer(kind)))
                : throwError(() => failure),
            ),
          );
      }
    }) as Observable<T>;
  }

  /**
   * A sale gets its offline id before its first send: when the service
   * records it but the answer is lost, the queued copy carries the same id
   * and the service recognises it instead of recording it twice.
   */
  create<T>(
    target: QueuedKind,
    body: unknown,
    send: (body: unknown) => Observable<T>,
  ): Observable<T> {
    return defer(() => {
      const sent = target === 'vente' ? this.store.stampSale(body) : body;
      if (!this.network.isOnline()) return from(this.queue(target, sent));
      return send(sent).pipe(
        catchError((failure: unknown) =>
          this.unreachable(failure) ? from(this.queue(target, sent)) : throwError(() => failure),
        ),
      );
    }) as Observable<T>;
  }

  /** No answer came, or the device says it is offline. */
  private unreachable(failure: unknown): boolean {
    const status = (failure as { status?: unknown } | null)?.status;
    return status === 0 || !this.network.isOnline();
  }

  private async queue(target: QueuedKind, body: unknown): Promise<unknown> {
    switch (target) {
      case 'vente': {
        const sale = await this.store.queueSale(body);
        return {
          message: QueuedTexts.vente,
          venteID: `local_${sale.offline_id}`,
          factID: null,
          is_offline: true,
        };
      }
      case 'produit':
        return {
          ...(await this.store.queueProduct(body)),
          message: QueuedTexts.produit,
          is_offline: true,
        };
      case 'categorie':
        return {
          ...(await this.store.queueCategory(body)),
          message: QueuedTexts.categorie,
          is_offline: true,
        };
    }
  }

  private async remembered(address: string, answer: unknown): Promise<unknown> {
    await this.store.remember(address, answer);
    return answer;
  }

  private async recallOr(address: string, fallback: unknown): Promise<unknown> {
    const kept = await this.store.recall(address);
    return kept === undefined ? fallback : kept;
  }

  /** An online list answer: cached where the store keeps that list, then answered. */
  private async listAnswered(
    target: ListTarget,
    address: string,
    answer: unknown,
  ): Promise<unknown> {
    if (!Array.isArray(answer) || target === 'historique' || target === 'other') {
      await this.store.remember(address, answer);
      return target === 'historique'
        ? mergeHistory(answer, await this.store.pendingSales(), new Date())
        : answer;
    }
    try {
      switch (target) {
        case 'produits':
          await this.store.cacheProducts(answer);
          return await this.store.localProducts();
        case 'categories':
          await this.store.cacheCategories(answer);
          return await this.store.localCategories();
        case 'clients':
          await this.store.cacheClients(answer);
          return answer;
      }
    } catch (failure) {
      // Without a local database the service's list is still the right answer.
      console.warn('Cache local non mis à jour :', failure);
      return answer;
    }
  }

  private async listFailed(
    target: ListTarget,
    address: string,
    failure: unknown,
  ): Promise<unknown> {
    if (target === 'other') {
      if (!this.unreachable(failure)) throw failure;
      const kept = await this.store.recall(address);
      if (kept === undefined) throw failure;
      return kept;
    }
    try {
      return await this.localList(target, address);
    } catch {
      throw failure;
    }
  }

  private async listOffline(target: ListTarget, address: string): Promise<unknown> {
    if (target === 'other') return this.recallOr(address, []);
    try {
      return await this.localList(target, address);
    } catch {
      return [];
    }
  }

  private async localList(target: LocalList, address: string): Promise<unknown> {
    switch (target) {
      case 'produits':
        return this.store.localProducts();
      case 'categories':
        return this.store.localCategories();
      case 'clients':
        return this.store.localClients();
      case 'historique':
        return mergeHistory(
          (await this.store.recall(address)) ?? null,
          await this.store.pendingSales(),
          new Date(),
        );
    }
  }

  private async localProduct(id: string | null): Promise<unknown> {
    if (id === null) return undefined;
    try {
      return (await this.store.findProduct(id)) ?? undefined;
    } catch {
      return undefined;
    }
  }

  private async oneFailed(
    productId: string | null,
    address: string,
    failure: unknown,
  ): Promise<unknown> {
    const product = await this.localProduct(productId);
    if (product !== undefined) return product;
    if (!this.unreachable(failure)) throw failure;
    const kept = await this.store.recall(address);
    if (kept === undefined) throw failure;
    return kept;
  }

  private async oneOffline(productId: string | null, address: string): Promise<unknown> {
    return (await this.localProduct(productId)) ?? (await this.recallOr(address, null));
  }
}
