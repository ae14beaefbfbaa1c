import 'fake-indexeddb/auto';
import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { IDBFactory } from 'fake-indexeddb';
import { ToastrService } from 'ngx-toastr';
import { firstValueFrom } from 'rxjs';

import { ApiEndpoints } from '../api/api-endpoints';
import { DataService } from '../data/data.service';
import { OFFLINE_FALLBACK } from '../data/offline-fallback';
import { NetworkMonitor } from '../network/network-monitor';
import { OfflineAnswers, QueuedTexts } from './offline-answers.service';
import { OfflineStoreService } from './offline-store.service';

describe('data service answers with the offline sale store', () => {
  let data: DataService;
  let store: OfflineStoreService;
  let backend: HttpTestingController;
  let online: boolean;
  const SUMMARY = ApiEndpoints.SUMMARY;
  const unreachable = { status: 0, statusText: 'Unknown Error' };

  /** Waits for the request (on some paths the store is read first), then answers it. */
  async function answer(
    method: string,
    url: string,
    body: string | object,
    init?: { status: number; statusText: string },
  ) {
    let found = backend.match({ method, url });
    for (let i = 0; found.length === 0 && i < 500; i++) {
      await new Promise((done) => setTimeout(done, 1));
      found = backend.match({ method, url });
    }
    expect(found.length).toBe(1);
    if (init?.status === 0) found[0].error(new ProgressEvent('error'), init);
    else found[0].flush(body, init);
  }

  function outcome<T>(source: Promise<T>): Promise<T | { failed: number }> {
    return source.catch((failure: { status: number }) => ({ failed: failure.status }));
  }

  beforeEach(() => {
    globalThis.indexedDB = new IDBFactory();
    localStorage.clear();
    localStorage.setItem('boutique_id', '1');
    online = true;
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(),
        provideHttpClientTesting(),
        { provide: ToastrService, useValue: {} },
        { provide: NetworkMonitor, useValue: { isOnline: () => online } },
        { provide: OFFLINE_FALLBACK, useExisting: OfflineAnswers },
      ],
    });
    data = TestBed.inject(DataService);
    store = TestBed.inject(OfflineStoreService);
    backend = TestBed.inject(HttpTestingController);
  });

  afterEach(() => backend.verify());

  it('caches a product list read online and answers the local list, pending products first', async () => {
    const made = await store.queueProduct({ nom: 'Nouveau' });
    const read = firstValueFrom(data.getProductList<{ id: number }[]>(ApiEndpoints.PRODUITS));
    backend.expectOne(ApiEndpoints.PRODUITS).flush([{ id: 3, nom: 'Savon' }]);
    expect((await read).map((p) => p.id)).toEqual([made.id, 3]);

    online = false;
    expect(
      (await firstValueFrom(data.getProductList<{ id: number }[]>(ApiEndpoints.PRODUITS))).map(
        (p) => p.id,
      ),
    ).toEqual([made.id, 3]);
    expect(
      (await firstValueFrom(data.getProduct<{ nom: string }>(ApiEndpoints.PRODUITS, 3))).nom,
    ).toBe('Savon');
  });

  it('answers a product or customer list from the store when the service fails', async () => {
    await store.cacheProducts([{ id: 3, nom: 'Savon' }]);
    const read = firstValueFrom(data.getProductList<{ id: number }[]>(ApiEndpoints.PRODUITS));
    backend.expectOne(ApiEndpoints.PRODUITS).flush('', { status: 500, statusText: 'Server Error' });
    expect((await read).map((p) => p.id)).toEqual([3]);

    const clients = firstValueFrom(data.getCustomerList(ApiEndpoints.CLIENT));
    backend.expectOne(ApiEndpoints.CLIENT).flush([{ id: 8, nom: 'Awa' }]);
    expect(await clients).toEqual([{ id: 8, nom: 'Awa' }]);
    online = false;
    expect(await firstValueFrom(data.getCustomerList(ApiEndpoints.CLIENT))).toEqual([
      { id: 8, nom: 'Awa' },
    ]);
  });

  it.each([
    ['unreachable, with a remembered answer', true, unreachable, { total: 5 }],
    ['unreachable, with nothing remembered', false, unreachable, { failed: 0 }],
    [
      'refused, even with a remembered answer',
      true,
      { status: 500, statusText: 'Server Error' },
      { failed: 500 },
    ],
  ])('answers another read that fails %s', async (_case, remembered, failure, expected) => {
    if (remembered) {
      const first = firstValueFrom(data.getAll(SUMMARY));
      backend.expectOne(SUMMARY).flush({ total: 5 });
      await first;
    }
    const read = outcome(firstValueFrom(data.getAll(SUMMARY)));
    await answer('GET', SUMMARY, '', failure);
    expect(await read).toEqual(expected);
  });

  it.each([
    ['getAll', (d: DataService) => d.getAll(SUMMARY), []],
    ['getByAnnee', (d: DataService) => d.getByAnnee(ApiEndpoints.VENTESPARANNEE, 2025), []],
    [
      'getByJour',
      (d: DataService) => d.getByJour(ApiEndpoints.VENTESPARJOUR, 2025, 3, 14),
      [{ nombre: 0, total: 0 }],
    ],
    ['getById', (d: DataService) => d.getById(ApiEndpoints.CLIENT, 4), null],
  ])(
    'offline with nothing remembered, %s answers %j without a request',
    async (_name, call, expected) => {
      online = false;
      expect(await firstValueFrom(call(data))).toEqual(expected);
    },
  );

  it('answers as the caller asked, whatever the address says', async () => {
    await store.cacheProducts([{ id: 3, nom: 'Savon' }]);
    online = false;
    // A product list read elsewhere (replenishment) still answers the local products.
    expect(
      await firstValueFrom(data.getProductList<{ id: number }[]>(ApiEndpoints.REAPPROVISIONNEMENT)),
    ).toMatchObject([{ id: 3 }]);
    // The same addresses read plainly answer only what was remembered for them.
    expect(await firstValueFrom(data.getAll(ApiEndpoints.PRODUITS))).toEqual([]);
    expect(await firstValueFrom(data.getById(ApiEndpoints.PRODUITS, 3))).toBeNull();
    // A plain creation is never queued, even at the sales address.
    const plain = outcome(firstValueFrom(data.add(ApiEndpoints.VENTES, { produits: [] })));
    await answer('POST', ApiEndpoints.VENTES, '', unreachable);
    expect(await plain).toEqual({ failed: 0 });
    expect(await store.pendingCount()).toBe(0);
  });

  it('queues a sale offline, and when no answer comes; a refusal stays a refusal', async () => {
    await store.cacheProducts([{ id: 3, nom: 'Savon', quantite: 5, stock: { quantite: 5 } }]);
    const sale = { montant_total: 1000, produits: [{ produits: { id: 3 }, quantite: 2 }] };

    online = false;
    const queued = (await firstValueFrom(
      data.sendSaleOrQueue(ApiEndpoints.VENTES, sale),
    )) as Record<string, unknown>;
    expect(queued).toEqual({
      message: QueuedTexts.vente,
      venteID: expect.stringMatching(/^local_off_\d+_/),
      factID: null,
      is_offline: true,
    });

    online = true;
    const lost = firstValueFrom(data.sendSaleOrQueue(ApiEndpoints.VENTES, sale));
    await answer('POST', ApiEndpoints.VENTES, '', unreachable);
    expect(await lost).toMatchObject({ is_offline: true });

    const refused = outcome(firstValueFrom(data.sendSaleOrQueue(ApiEndpoints.VENTES, sale)));
    await answer(
      'POST',
      ApiEndpoints.VENTES,
      { message: 'Stock insuffisant' },
      { status: 422, statusText: 'Unprocessable' },
    );
    expect(await refused).toEqual({ failed: 422 });

    expect((await store.pendingSales()).length).toBe(2);
    expect((await store.localProducts())[0].quantite).toBe(1);
  });

  it('sends a sale with its offline id, and queues the same id when the answer is lost', async () => {
    const sale = { montant_total: 1000, produits: [{ produits: { id: 3 }, quantite: 2 }] };
    const lost = firstValueFrom(data.sendSaleOrQueue(ApiEndpoints.VENTES, sale));
    const request = backend.expectOne(ApiEndpoints.VENTES);
    const sentId = (request.request.body as { offline_id?: string }).offline_id;
    expect(sentId).toMatch(/^off_\d+_[0-9a-z]{1,6}$/);
    request.error(new ProgressEvent('error'), unreachable);
    expect(await lost).toMatchObject({ is_offline: true, venteID: `local_${sentId}` });
    expect((await store.pendingSales()).map((s) => s.offline_id)).toEqual([sentId]);
    // The caller's record is not changed, and each sale gets its own id.
    expect(sale).not.toHaveProperty('offline_id');
    const next = firstValueFrom(data.sendSaleOrQueue(ApiEndpoints.VENTES, sale));
    const second = backend.expectOne(ApiEndpoints.VENTES);
    expect((second.request.body as { offline_id?: string }).offline_id).not.toBe(sentId);
    second.flush({ venteID: 5, factID: 5 });
    await next;
  });

  it('keeps the offline id a record already carries, and stamps no product', async () => {
    const sale = firstValueFrom(
      data.sendSaleOrQueue(ApiEndpoints.VENTES, { offline_id: 'off_1_abc', produits: [] }),
    );
    const request = backend.expectOne(ApiEndpoints.VENTES);
    expect(request.request.body).toEqual({ offline_id: 'off_1_abc', produits: [] });
    request.flush({ venteID: 5, factID: 5, duplicate: true });
    expect(await sale).toMatchObject({ venteID: 5, duplicate: true });

    const product = firstValueFrom(
      data.createCategoryOrQueue(ApiEndpoints.CATEGORIES, { nom: 'Céréales' }),
    );
    const call = backend.expectOne(ApiEndpoints.CATEGORIES);
    expect(call.request.body).toEqual({ nom: 'Céréales' });
    call.flush({ id: 2 });
    await product;
  });

  it('queues products and categories offline with their local record', async () => {
    online = false;
    const product = (await firstValueFrom(
      data.createProductOrQueue(ApiEndpoints.PRODUITS, { nom: 'Riz' }),
    )) as Record<string, unknown>;
    expect(product).toMatchObject({ nom: 'Riz', is_offline: true, message: QueuedTexts.produit });
    const category = (await firstValueFrom(
      data.createCategoryOrQueue(ApiEndpoints.CATEGORIES, { nom: 'Céréales' }),
    )) as Record<string, unknown>;
    expect(category).toMatchObject({
      nom: 'Céréales',
      is_offline: true,
      message: QueuedTexts.categorie,
    });
    expect(await store.pendingCount()).toBe(2);
  });

  it('lists pending sales first in the sales history, online and offline', async () => {
    await store.queueSale({ client_nom: 'Awa', montant_total: 500, produits: [] });
    const read = firstValueFrom(
      data.getSalesHistory<Record<string, unknown>[]>(ApiEndpoints.VENTEHISTORIQUE),
    );
    backend.expectOne(ApiEndpoints.VENTEHISTORIQUE).flush([{ id: 12 }]);
    const rows = await read;
    expect(rows.map((r) => r['user'] ?? r['id'])).toEqual([
      { name: 'Hors-Ligne (En attente sync)' },
      12,
    ]);

    online = false;
    expect(
      (await firstValueFrom(data.getSalesHistory<unknown[]>(ApiEndpoints.VENTEHISTORIQUE))).length,
    ).toBe(2);
  });

  describe('what the next user of the device may see', () => {
    const manager = () => {
      localStorage.setItem('user_role', 'gestionnaire');
      localStorage.setItem('user_permissions', JSON.stringify({ can_view_margins: true }));
    };
    const seller = () => {
      localStorage.setItem('user_role', 'vendeur');
      localStorage.setItem('user_permissions', JSON.stringify({ can_view_ca: true }));
    };
    const savon = {
      id: 3,
      nom: 'Savon',
      prix_vente: 500,
      prix_achat: 320,
      stock: { quantite: 5, prix_vente: 500, prix_achat: 320 },
    };
    const valuation = {
      total_valeur_vente: 9000,
      total_valeur_achat: 6000,
      marge_brute_potentielle: 3000,
      categories: [{ nom: 'Hygiène', valeur_vente: 9000, valeur_achat: 6000 }],
    };

    async function readByManager(): Promise<void> {
      manager();
      const products = firstValueFrom(data.getProductList(ApiEndpoints.PRODUITS));
      backend.expectOne(ApiEndpoints.PRODUITS).flush([savon]);
      expect(JSON.stringify(await products)).toContain('prix_achat');
      const summary = firstValueFrom(data.getAll(SUMMARY));
      backend.expectOne(SUMMARY).flush(valuation);
      expect(await summary).toEqual(valuation);
    }

    it.each([
      ['the device is offline', () => (online = false), undefined],
      ['the service does not answer', () => undefined, unreachable],
    ])(
      'a seller gets the cached catalogue and reads without costs when %s',
      async (_case, cut, failure) => {
        await readByManager();
        seller();
        cut();
        const products = outcome(
          firstValueFrom(data.getProductList<Record<string, unknown>[]>(ApiEndpoints.PRODUITS)),
        );
        if (failure) await answer('GET', ApiEndpoints.PRODUITS, '', failure);
        const [product] = (await products) as Record<string, unknown>[];
        expect(product).toMatchObject({
          id: 3,
          nom: 'Savon',
          prix_vente: 500,
          stock: { quantite: 5, prix_vente: 500 },
        });
        expect(product).not.toHaveProperty('prix_achat');
        expect(product['stock']).not.toHaveProperty('prix_achat');

        const one = firstValueFrom(
          data.getProduct<Record<string, unknown>>(ApiEndpoints.PRODUITS, 3),
        );
        if (failure) await answer('GET', `${ApiEndpoints.PRODUITS}/3`, '', failure);
        expect(await one).not.toHaveProperty('prix_achat');

        const summary = firstValueFrom(data.getAll(SUMMARY));
        if (failure) await answer('GET', SUMMARY, '', failure);
        expect(await summary).toEqual({
          total_valeur_vente: 9000,
          categories: [{ nom: 'Hygiène', valeur_vente: 9000 }],
        });
      },
    );

    it('a manager still gets the costs offline, and the stored records keep them', async () => {
      await readByManager();
      seller();
      online = false;
      await firstValueFrom(data.getProductList(ApiEndpoints.PRODUITS));
      manager();
      const [product] = await firstValueFrom(
        data.getProductList<Record<string, unknown>[]>(ApiEndpoints.PRODUITS),
      );
      expect(product).toMatchObject({ prix_achat: 320, stock: { prix_achat: 320 } });
    });
  });
});
