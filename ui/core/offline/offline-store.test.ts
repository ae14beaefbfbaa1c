import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';

import { OfflineDb, OFFLINE_DB_NAME, OFFLINE_STORES } from './offline-db';
import { OfflineStore } from './offline-store';
import type { LocalProduct } from './offline-types';

describe('OfflineStore on IndexedDB', () => {
  let factory: IDBFactory;
  let db: OfflineDb;
  let shop: number;
  let clock: number;
  let store: OfflineStore;

  function openStore(): OfflineStore {
    db = new OfflineDb(() => factory);
    return new OfflineStore({ db, shop: () => shop, clock: () => new Date(clock) });
  }

  beforeEach(() => {
    factory = new IDBFactory();
    shop = 1;
    clock = 1_700_000_000_000;
    store = openStore();
  });

  afterEach(() => db.close());

  const catalogue = [
    { id: 4, nom: 'Savon', quantite: 10, stock: { quantite: 10, prix_vente: 500 } },
    { id: 5, nom: 'Riz', quantite: 1, stock: { quantite: 1, prix_vente: 12000 } },
  ];

  it('creates the seven stores of version 2 with their keys', async () => {
    await store.pendingCount();
    const raw = await (await db.open()).objectStoreNames;
    expect([...raw].sort()).toEqual(Object.keys(OFFLINE_STORES).sort());
    const version = await new Promise<number>((done) => {
      const request = factory.open(OFFLINE_DB_NAME);
      request.onsuccess = () => {
        done(request.result.version);
        request.result.close();
      };
    });
    expect(version).toBe(2);
  });

  it('queues a sale, lowers the stock of each product it sells (never below 0) and keeps it across a reopen', async () => {
    await store.cacheProducts(catalogue);
    const sale = await store.queueSale({
      montant_total: 13500,
      produits: [
        { produits: { id: 4 }, quantite: 3 },
        { produits: { id: 5 }, quantite: 4 },
      ],
    });
    expect(sale).toMatchObject({
      boutique_id: 1,
      created_offline_at: new Date(clock).toISOString(),
    });
    expect(sale.offline_id).toMatch(/^off_1700000000000_[0-9a-z]{1,6}$/);

    // A new page: a new connection to the same database.
    await db.close();
    store = openStore();
    expect((await store.pendingSales()).map((s) => s.offline_id)).toEqual([sale.offline_id]);
    const stock = (await store.localProducts()).map((p) => [
      p.id,
      p.quantite,
      p.stock?.['quantite'],
    ]);
    expect(stock).toEqual([
      [5, 0, 0],
      [4, 7, 7],
    ]);
  });

  it('queues a proforma without touching the local stock', async () => {
    await store.cacheProducts(catalogue);
    await store.queueSale({
      is_proforma: true,
      montant_total: 1500,
      produits: [{ produits: { id: 4 }, quantite: 3 }],
    });
    expect((await store.pendingSales()).length).toBe(1);
    const stock = (await store.localProducts()).map((p) => [
      p.id,
      p.quantite,
      p.stock?.['quantite'],
    ]);
    expect(stock).toEqual([
      [5, 1, 1],
      [4, 10, 10],
    ]);
  });

  it('lets a product made offline be sold offline: its queued record loses stock too', async () => {
    const product = await store.queueProduct({ nom: 'Pagne wax', quantite: 6, prix_vente: 3500 });
    expect(product).toMatchObject({ is_offline: true, boutique_id: 1, quantite: 6 });
    expect(product.id).toBeLessThan(0);
    await store.queueSale({ produits: [{ produits: { id: product.id }, quantite: 2 }] });

    const [queued] = await store.pendingProducts();
    expect(queued.produit_obj.quantite).toBe(4);
    expect((await store.findProduct(product.offline_id!))?.quantite).toBe(4);
    expect(await store.pendingCount()).toBe(2);
  });

  it('keeps pending offline products through a refresh of the catalogue, and drops the stale ones', async () => {
    await store.cacheProducts(catalogue);
    const made = await store.queueProduct({ nom: 'Nouveau' });
    await store.cacheProducts([{ id: 6, nom: 'Sucre' }]);
    expect((await store.localProducts()).map((p) => p.id)).toEqual([made.id, 6]);
  });

  it('scopes counts, queues and lists to the current shop', async () => {
    await store.cacheProducts(catalogue);
    await store.queueSale({ produits: [] });
    await store.queueCategory({ nom: 'Boissons' });
    shop = 2;
    await store.queueSale({ produits: [] });
    await store.cacheProducts([{ id: 50, nom: 'Gasoil' }]);

    expect(await store.pendingCount()).toBe(1);
    expect((await store.localProducts()).map((p) => p.id)).toEqual([50]);
    expect(await store.localCategories()).toEqual([]);
    shop = 1;
    expect(await store.pendingCount()).toBe(2);
    expect((await store.localProducts()).map((p) => p.id)).toEqual([5, 4]);
  });

  it('remembers the last answer of a read per shop', async () => {
    await store.remember('/api/summary', { total: 5 });
    expect(await store.recall('/api/summary')).toEqual({ total: 5 });
    shop = 2;
    expect(await store.recall('/api/summary')).toBeUndefined();
  });

  it('remaps temporary ids in pending products and sales, then drops only what it is told', async () => {
    const category = await store.queueCategory({ nom: 'Pagnes' });
    const product = await store.queueProduct({ nom: 'Wax', categorie_id: category.id });
    expect(product['categorie']).toMatchObject({ id: category.id, nom: 'Pagnes' });
    const sale = await store.queueSale({
      produits: [{ produits: { id: product.id }, id: product.id, quantite: 1 }],
    });

    await store.remapCategoryIds(new Map([[category.id, 41]]));
    await store.dropCategories(await store.pendingCategories());
    const [pendingProduct] = await store.pendingProducts();
    expect(pendingProduct.payload.categorie_id).toBe(41);
    expect((await store.findProduct(product.id))?.['categorie_id']).toBe(41);
    expect(await store.localCategories()).toEqual([]);

    await store.remapProductIds(new Map([[product.id, 77]]));
    await store.dropProducts([pendingProduct]);
    const [pendingSale] = await store.pendingSales();
    expect(pendingSale.offline_id).toBe(sale.offline_id);
    expect(pendingSale['produits']).toEqual([{ produits: { id: 77 }, id: 77, quantite: 1 }]);
    expect((await store.localProducts()).some((p: LocalProduct) => p.id === product.id)).toBe(
      false,
    );
  });

  it('fails queueing without IndexedDB, but its reads of the queues answer nothing', async () => {
    db = new OfflineDb(() => undefined);
    const bare = new OfflineStore({ db, shop: () => 1 });
    await expect(bare.queueSale({ produits: [] })).rejects.toThrow('IndexedDB non disponible');
    expect(await bare.pendingCount()).toBe(0);
    expect(await bare.pendingSales()).toEqual([]);
    expect(await bare.recall('/x')).toBeUndefined();
  });

  it('tries to open again after a failed open', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    let fail = true;
    const flaky = {
      open: (name: string, version?: number) => {
        if (fail) throw new Error('quota');
        return factory.open(name, version);
      },
    } as unknown as IDBFactory;
    const failing = new OfflineDb(() => flaky);
    // A factory that throws inside the promise executor rejects the open.
    await expect(failing.open()).rejects.toThrow('IndexedDB non disponible');
    expect(errors).toHaveBeenCalledWith('Erreur IndexedDB Tobaro:', expect.any(Error));
    fail = false;
    await expect(failing.open()).resolves.toBeDefined();
    await failing.close();
    errors.mockRestore();
  });
});
