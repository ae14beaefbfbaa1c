import 'fake-indexeddb/auto';
import { provideHttpClient } from '@angular/common/http';
import {
  HttpTestingController,
  provideHttpClientTesting,
  type TestRequest,
} from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { IDBFactory } from 'fake-indexeddb';
import { ToastrService } from 'ngx-toastr';
import { BehaviorSubject } from 'rxjs';

import { ApiEndpoints } from '../api/api-endpoints';
import { DataService } from '../data/data.service';
import { NetworkMonitor } from '../network/network-monitor';
import { OfflineStoreService } from './offline-store.service';
import { SYNC_OFFLINE_ADDRESS, Synchroniser } from './synchroniser.service';

describe('Synchroniser', () => {
  let backend: HttpTestingController;
  let store: OfflineStoreService;
  let sync: Synchroniser;
  const online$ = new BehaviorSubject(true);
  /** Whether the service answers when the user's button asks it again. */
  let serviceBack = false;
  const said: unknown[][] = [];
  const speak = (kind: string) =>
    vi.fn((message: string, title: string) => said.push([kind, message, title]));
  const toasts = {
    success: speak('success'),
    warning: speak('warning'),
    info: speak('info'),
    error: speak('error'),
  };

  /** The next request of this kind, once the synchroniser has got that far. */
  async function next(method: string, url: string): Promise<TestRequest> {
    for (let i = 0; i < 500; i++) {
      const found = backend.match({ method, url });
      if (found.length > 0) return found[0];
      await new Promise((done) => setTimeout(done, 1));
    }
    throw new Error(`no ${method} ${url}`);
  }

  /** The toasts shown since the last reset, in order. */
  function toastCalls(): unknown[][] {
    return said;
  }

  function resetToasts(): void {
    said.length = 0;
    Object.values(toasts).forEach((fn) => fn.mockClear());
  }

  beforeEach(() => {
    globalThis.indexedDB = new IDBFactory();
    localStorage.clear();
    localStorage.setItem('access_token', 'tok');
    localStorage.setItem('boutique_id', '1');
    online$.next(true);
    serviceBack = false;
    resetToasts();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(),
        provideHttpClientTesting(),
        { provide: ToastrService, useValue: toasts },
        {
          provide: NetworkMonitor,
          useValue: {
            isOnline: () => online$.value,
            online$,
            checkNow: async () => serviceBack && (online$.next(true), true),
          },
        },
      ],
    });
    backend = TestBed.inject(HttpTestingController);
    store = TestBed.inject(OfflineStoreService);
    sync = TestBed.inject(Synchroniser);
  });

  afterEach(() => {
    backend.verify();
    vi.restoreAllMocks();
  });

  it('sends categories, then products on their new category, then the sales on their new products, in one batch', async () => {
    const category = await store.queueCategory({ nom: 'Pagnes' });
    const product = await store.queueProduct({
      nom: 'Wax',
      categorie_id: category.id,
      prix_vente: 3500,
      quantite: 5,
    });
    const sale = await store.queueSale({
      montant_total: 3500,
      produits: [{ produits: { id: product.id }, id: product.id, quantite: 1 }],
    });

    const running = sync.syncNow();
    const postCategory = await next('POST', ApiEndpoints.CATEGORIES);
    expect(postCategory.request.body).toEqual({
      nom: 'Pagnes',
      description: '',
      boutique_id: 1,
      offline_id: category.offline_id,
    });
    postCategory.flush({ categorie: { id: 41 } });

    const postProduct = await next('POST', ApiEndpoints.PRODUITS);
    const form = postProduct.request.body as FormData;
    expect([
      form.get('nom'),
      form.get('categorie_id'),
      form.get('prix_vente'),
      form.get('offline_id'),
    ]).toEqual(['Wax', '41', '3500', product.offline_id]);
    postProduct.flush({ id: 77 });
    (await next('GET', ApiEndpoints.PRODUITS)).flush([{ id: 77, nom: 'Wax', quantite: 4 }]);

    const batch = await next('POST', SYNC_OFFLINE_ADDRESS);
    const sent = (batch.request.body as { ventes: Record<string, unknown>[] }).ventes;
    expect(sent.map((s) => s['offline_id'])).toEqual([sale.offline_id]);
    expect(sent[0]['produits']).toEqual([{ produits: { id: 77 }, id: 77, quantite: 1 }]);
    batch.flush({ synced: [{ offline_id: sale.offline_id, venteID: 9 }], errors: [] });
    await running;

    expect(toastCalls()).toEqual([
      ['info', 'Synchronisation de 3 opération(s) hors-ligne en cours...', 'Synchronisation'],
      [
        'success',
        '1 produit(s), 1 catégorie(s), 1 vente(s) synchronisé(s) avec succès avec le serveur !',
        'Synchronisation Réussie',
      ],
    ]);
    expect(await store.pendingCount()).toBe(0);
    expect((await store.localProducts()).map((p) => p.id)).toEqual([77]);
    expect(sync.isSyncing()).toBe(false);
  });

  it('reads a large queue of sales once when no product id changes on the way', async () => {
    for (let i = 0; i < 3; i++) await store.queueSale({ montant_total: 100, produits: [] });
    const reads = vi.spyOn(store, 'pendingSales');
    const running = sync.syncNow(true);
    const batch = await next('POST', SYNC_OFFLINE_ADDRESS);
    batch.flush({
      synced: (batch.request.body as { ventes: { offline_id: string }[] }).ventes,
      errors: [],
    });
    await running;
    // The count at the end reads the (now empty) queue once more.
    expect(reads).toHaveBeenCalledTimes(2);
    expect(await store.pendingCount()).toBe(0);
  });

  it('leaves a refused sale queued and warns of a partial synchronisation, even when silent', async () => {
    const sales = [];
    for (let i = 0; i < 3; i++)
      sales.push(await store.queueSale({ montant_total: 100 * (i + 1), produits: [] }));
    const running = sync.syncNow(true);
    (await next('POST', SYNC_OFFLINE_ADDRESS)).flush({
      synced: [{ offline_id: sales[0].offline_id }, { offline_id: sales[2].offline_id }],
      errors: [{ offline_id: sales[1].offline_id, message: 'Produit inconnu' }],
    });
    await running;
    expect((await store.pendingSales()).map((s) => s.offline_id)).toEqual([sales[1].offline_id]);
    expect(toastCalls()).toEqual([
      [
        'warning',
        '2 vente(s) synchronisé(s), mais 1 opération(s) en attente.',
        'Synchronisation Partielle',
      ],
    ]);
  });

  it('keeps every entry the service did not confirm: a failed category, a product answered without id, an unnamed sale', async () => {
    const category = await store.queueCategory({ nom: 'Pagnes' });
    const product = await store.queueProduct({ nom: 'Wax', categorie_id: category.id });
    const sale = await store.queueSale({ produits: [] });

    const running = sync.syncNow(true);
    (await next('POST', ApiEndpoints.CATEGORIES)).flush(
      { message: 'Erreur' },
      { status: 500, statusText: 'Server Error' },
    );
    const postProduct = await next('POST', ApiEndpoints.PRODUITS);
    // The category did not go out: the product keeps its temporary category.
    expect((postProduct.request.body as FormData).get('categorie_id')).toBe(String(category.id));
    postProduct.flush({ message: 'Produit créé' });
    (await next('GET', ApiEndpoints.PRODUITS)).flush(
      { message: 'introuvable' },
      { status: 404, statusText: 'Not Found' },
    );
    (await next('POST', SYNC_OFFLINE_ADDRESS)).flush({ synced: [], errors: [] });
    await running;

    expect((await store.pendingCategories()).map((c) => c.offline_id)).toEqual([
      category.offline_id,
    ]);
    expect((await store.pendingProducts()).map((p) => p.offline_id)).toEqual([product.offline_id]);
    expect((await store.pendingSales()).map((s) => s.offline_id)).toEqual([sale.offline_id]);
    expect(toastCalls()).toEqual([
      [
        'warning',
        '0 élément synchronisé(s), mais 3 opération(s) en attente.',
        'Synchronisation Partielle',
      ],
    ]);
    expect(console.error).toHaveBeenCalledWith(
      'Erreur sync catégorie hors-ligne:',
      expect.anything(),
    );
    expect(console.error).toHaveBeenCalledWith(
      'Erreur sync produit hors-ligne:',
      expect.anything(),
    );
  });

  it('reports a failed batch only when asked by the user, and keeps the sales', async () => {
    await store.queueSale({ produits: [] });
    for (const silent of [false, true]) {
      resetToasts();
      const running = sync.syncNow(silent);
      (await next('POST', SYNC_OFFLINE_ADDRESS)).error(new ProgressEvent('error'), { status: 0 });
      await running;
      expect(toastCalls()).toEqual(
        silent
          ? []
          : [
              [
                'info',
                'Synchronisation de 1 opération(s) hors-ligne en cours...',
                'Synchronisation',
              ],
              [
                'error',
                'Échec de synchronisation avec le serveur. Nouvelle tentative ultérieure.',
                'Erreur Réseau',
              ],
            ],
      );
      expect(await store.pendingCount()).toBe(1);
      expect(sync.isSyncing()).toBe(false);
    }
  });

  it('says everything is up to date only to the user, and refuses to run offline', async () => {
    await sync.syncNow(true);
    expect(toastCalls()).toEqual([]);
    await sync.syncNow(false);
    expect(toastCalls()).toEqual([
      ['info', 'Toutes vos opérations hors-ligne sont déjà synchronisées.', 'À jour'],
    ]);

    resetToasts();
    await store.queueSale({ produits: [] });
    online$.next(false);
    await sync.syncNow(false);
    expect(toastCalls()).toEqual([
      ['warning', 'Impossible de synchroniser : vous êtes hors-ligne.', 'Mode Hors-Ligne'],
    ]);
  });

  it('asks the service again when the user presses the button offline, and goes on when it answers', async () => {
    await store.queueSale({ produits: [] });
    online$.next(false);
    serviceBack = true;
    const running = sync.syncNow(false);
    const batch = await next('POST', SYNC_OFFLINE_ADDRESS);
    batch.flush({
      synced: (batch.request.body as { ventes: { offline_id: string }[] }).ventes,
      errors: [],
    });
    await running;
    expect(toasts.warning).not.toHaveBeenCalled();
    expect(await store.pendingCount()).toBe(0);
  });

  it('neither counts nor sends the work of another shop', async () => {
    localStorage.setItem('boutique_id', '2');
    await store.queueSale({ produits: [] });
    localStorage.setItem('boutique_id', '1');
    expect(await sync.refreshCount()).toBe(0);
    await sync.syncNow(false);
    expect(toastCalls()).toEqual([
      ['info', 'Toutes vos opérations hors-ligne sont déjà synchronisées.', 'À jour'],
    ]);
  });

  it('starts a silent synchronisation each time the device is online with work waiting, and counts what is queued', async () => {
    const counts: number[] = [];
    sync.pendingCount$.subscribe((n) => counts.push(n));
    await store.queueSale({ produits: [] });
    online$.next(false);
    sync.start();
    await vi.waitFor(() => expect(counts.at(-1)).toBe(1));
    expect(backend.match({ method: 'POST', url: SYNC_OFFLINE_ADDRESS })).toEqual([]);

    online$.next(true);
    const batch = await next('POST', SYNC_OFFLINE_ADDRESS);
    batch.flush({
      synced: (batch.request.body as { ventes: { offline_id: string }[] }).ventes,
      errors: [],
    });
    await vi.waitFor(() => expect(counts.at(-1)).toBe(0));
    expect(toasts.info).not.toHaveBeenCalled();
    expect(toasts.success).toHaveBeenCalledWith(
      '1 vente(s) synchronisé(s) avec succès avec le serveur !',
      'Synchronisation Réussie',
    );
  });

  it('waits for a session before sending anything, and sends as soon as a sign-in makes a shop current', async () => {
    localStorage.removeItem('access_token');
    await store.queueSale({ produits: [] });
    sync.start();
    await new Promise((done) => setTimeout(done, 20));
    expect(backend.match({ method: 'POST', url: SYNC_OFFLINE_ADDRESS })).toEqual([]);

    // The sign-in stores the token, then makes the user's shop current; the
    // connection state does not change, yet the queue goes out.
    localStorage.setItem('access_token', 'tok-2');
    TestBed.inject(DataService).setBoutique('1', null);
    const batch = await next('POST', SYNC_OFFLINE_ADDRESS);
    batch.flush({
      synced: (batch.request.body as { ventes: { offline_id: string }[] }).ventes,
      errors: [],
    });
    await vi.waitFor(async () => expect(await store.pendingCount()).toBe(0));
  });
});
