import { HttpClient } from '@angular/common/http';
import { DestroyRef, Injectable, inject } from '@angular/core';
import { ToastrService } from 'ngx-toastr';
import { BehaviorSubject, Observable, filter, firstValueFrom, merge, skip } from 'rxjs';

import { API_BASE, ApiEndpoints } from '../api/api-endpoints';
import { DataService } from '../data/data.service';
import { NetworkMonitor } from '../network/network-monitor';
import { StorageKeys, localStore } from '../session/storage-keys';
import type { IdPairs } from './id-remap';
import { OfflineStoreService } from './offline-store.service';
import { isObject, numberOf } from './offline-values';
import type { QueuedCategory, QueuedProduct, QueuedSale } from './offline-types';
import { productForm } from './product-form';
import { syncReport } from './sync-report';

export const SYNC_OFFLINE_ADDRESS = `${API_BASE}/ventes/sync-offline`;

/** The id the service gave a creation: `id`, else the one of the named record. */
function createdId(answer: unknown, inner: 'categorie' | 'produit'): number | null {
  if (!isObject(answer)) return null;
  const nested = isObject(answer[inner]) ? answer[inner] : null;
  return numberOf(answer['id']) ?? numberOf(nested?.['id']);
}

/** The offline ids that a list of answer entries names. */
function namedIds(entries: unknown): Set<string> {
  const ids = new Set<string>();
  if (!Array.isArray(entries)) return ids;
  for (const entry of entries) {
    if (isObject(entry) && typeof entry['offline_id'] === 'string') ids.add(entry['offline_id']);
  }
  return ids;
}

/**
 * Sends the work queued offline to the service: categories, then products
 * (pointed at their categories' real ids), then every pending sale of the
 * shop in one batch (pointed at their products' real ids). An entry leaves
 * the queue only when the service confirmed it. One synchronisation at a time.
 */
@Injectable({ providedIn: 'root' })
export class Synchroniser {
  private readonly http = inject(HttpClient);
  private readonly store = inject(OfflineStoreService);
  private readonly network = inject(NetworkMonitor);
  private readonly toasts = inject(ToastrService);
  private readonly data = inject(DataService);
  private readonly destroyRef = inject(DestroyRef);

  private readonly syncing = new BehaviorSubject<boolean>(false);
  private readonly count = new BehaviorSubject<number>(0);
  private running = false;
  private started = false;

  readonly syncing$: Observable<boolean> = this.syncing.asObservable();
  readonly pendingCount$: Observable<number> = this.count.asObservable();

  /**
   * Follows the queues and the connection: the count is refreshed on every
   * change, and each time the service can be reached (at start too, and
   * after a sign-in) a silent synchronisation starts when something waits.
   */
  start(): void {
    if (this.started) return;
    this.started = true;
    const subscriptions = [
      merge(this.store.changes, this.data.boutique$.pipe(skip(1))).subscribe(
        () => void this.refreshCount(),
      ),
      this.network.online$
        .pipe(filter((online) => online))
        .subscribe(() => void this.syncWhenPending()),
      // A sign-in (or the owner's choice of shop) makes a shop current with a
      // fresh token: its queue is tried at once rather than at the next reconnection.
      this.data.boutique$
        .pipe(
          skip(1),
          filter((shop) => shop.id !== null),
        )
        .subscribe(() => void this.syncWhenPending()),
    ];
    this.destroyRef.onDestroy(() => subscriptions.forEach((s) => s.unsubscribe()));
    void this.refreshCount();
  }

  isSyncing(): boolean {
    return this.syncing.value;
  }

  async refreshCount(): Promise<number> {
    const n = await this.store.pendingCount();
    this.count.next(n);
    return n;
  }

  private async syncWhenPending(): Promise<void> {
    // Without a session every request would be refused: the work waits for a sign-in.
    if (this.running || !this.network.isOnline() || !localStore.get(StorageKeys.accessToken)) {
      await this.refreshCount();
      return;
    }
    // A silent run reads the queues itself and says nothing when they are empty;
    // counting them first would read every pending sale once more.
    await this.syncNow(true);
  }

  /** Sends what waits. A silent run (automatic) only speaks to give its result. */
  async syncNow(silent = false): Promise<void> {
    if (this.running) return;
    // Asked by the user: the service may be back before the next planned probe.
    if (!silent && !this.network.isOnline()) await this.network.checkNow();
    if (this.running) return;
    if (!this.network.isOnline()) {
      if (!silent)
        this.toasts.warning(
          'Impossible de synchroniser : vous êtes hors-ligne.',
          'Mode Hors-Ligne',
        );
      return;
    }
    this.running = true;
    try {
      await this.run(silent);
    } finally {
      this.running = false;
    }
  }

  private async run(silent: boolean): Promise<void> {
    const [categories, products, sales] = await Promise.all([
      this.store.pendingCategories(),
      this.store.pendingProducts(),
      this.store.pendingSales(),
    ]);
    const total = categories.length + products.length + sales.length;
    if (total === 0) {
      this.count.next(0);
      if (!silent)
        this.toasts.info('Toutes vos opérations hors-ligne sont déjà synchronisées.', 'À jour');
      return;
    }

    this.syncing.next(true);
    if (!silent)
      this.toasts.info(
        `Synchronisation de ${total} opération(s) hors-ligne en cours...`,
        'Synchronisation',
      );
    try {
      const sentCategories = await this.sendCategories(categories);
      const sentProducts = await this.sendProducts();
      // The sales are read again only when their product ids changed: a
      // thousand queued sales take a while to read.
      const sentSales = await this.sendSales(
        sentProducts.remapped ? await this.store.pendingSales() : sales,
      );
      const pending = sentCategories.pending + sentProducts.pending + sentSales.pending;
      await this.refreshCount();
      this.syncing.next(false);
      const report = syncReport({
        produits: sentProducts.done,
        categories: sentCategories.done,
        ventes: sentSales.done,
        pending,
      });
      if (report?.kind === 'warning') this.toasts.warning(report.message, report.title);
      else if (report) this.toasts.success(report.message, report.title);
    } catch (failure) {
      this.syncing.next(false);
      await this.refreshCount();
      console.error('Erreur de synchronisation hors-ligne:', failure);
      if (!silent)
        this.toasts.error(
          'Échec de synchronisation avec le serveur. Nouvelle tentative ultérieure.',
          'Erreur Réseau',
        );
    }
  }

  private async sendCategories(
    entries: readonly QueuedCategory[],
  ): Promise<{ done: number; pending: number }> {
    const pairs = new Map<number, number>();
    const confirmed: QueuedCategory[] = [];
    let pending = 0;
    for (const entry of entries) {
      try {
        // The offline id lets the service recognise a creation whose answer was lost.
        const answer = await firstValueFrom(
          this.http.post<unknown>(ApiEndpoints.CATEGORIES, {
            ...entry.payload,
            offline_id: entry.offline_id,
          }),
        );
        const id = createdId(answer, 'categorie');
        if (id === null) throw new Error('Réponse sans identifiant de catégorie');
        pairs.set(entry.temp_id, id);
        confirmed.push(entry);
      } catch (failure) {
        console.error('Erreur sync catégorie hors-ligne:', failure);
        pending += 1;
      }
    }
    if (pairs.size > 0) {
      await this.store.remapCategoryIds(pairs);
      await this.store.dropCategories(confirmed);
    }
    return { done: confirmed.length, pending };
  }

  private async sendProducts(): Promise<{ done: number; pending: number; remapped: boolean }> {
    const entries = await this.store.pendingProducts();
    const pairs = new Map<number, number>();
    const confirmed: QueuedProduct[] = [];
    let pending = 0;
    for (const entry of entries) {
      try {
        const form = productForm({ ...entry.payload, offline_id: entry.offline_id }, Date.now());
        const answer = await firstValueFrom(this.http.post<unknown>(ApiEndpoints.PRODUITS, form));
        const id = createdId(answer, 'produit');
        if (id === null) throw new Error('Réponse sans identifiant de produit');
        pairs.set(entry.temp_id, id);
        confirmed.push(entry);
      } catch (failure) {
        console.error('Erreur sync produit hors-ligne:', failure);
        pending += 1;
      }
    }
    if (pairs.size > 0) await this.remapProducts(pairs, confirmed);
    if (entries.length > 0) await this.refreshProducts();
    return { done: confirmed.length, pending, remapped: pairs.size > 0 };
  }

  private async remapProducts(pairs: IdPairs, confirmed: readonly QueuedProduct[]): Promise<void> {
    await this.store.remapProductIds(pairs);
    await this.store.dropProducts(confirmed);
  }

  /** The catalogue as the service now has it; a failure here changes nothing. */
  private async refreshProducts(): Promise<void> {
    try {
      const list = await firstValueFrom(this.http.get<unknown>(ApiEndpoints.PRODUITS));
      if (Array.isArray(list)) await this.store.cacheProducts(list);
    } catch {
      // The local catalogue stays as it was until the next list read.
    }
  }

  private async sendSales(
    sales: readonly QueuedSale[],
  ): Promise<{ done: number; pending: number }> {
    if (sales.length === 0) return { done: 0, pending: 0 };
    const answer = await firstValueFrom(
      this.http.post<unknown>(SYNC_OFFLINE_ADDRESS, { ventes: sales }),
    );
    const synced = namedIds(isObject(answer) ? answer['synced'] : undefined);
    const confirmed = sales.map((s) => s.offline_id).filter((id) => synced.has(id));
    await this.store.dropSales(confirmed);
    // Refused sales and sales the answer does not name both stay queued.
    return { done: confirmed.length, pending: sales.length - confirmed.length };
  }
}
