import type { IDBPDatabase } from 'idb';
import { Subject } from 'rxjs';

import { lowerStock, stockDecreases } from './local-stock';
import { localCategoryList, localProductList, storedCategory, storedProduct } from './local-lists';
import { remapProductCategory, remapSaleProducts, type IdPairs } from './id-remap';
import { categoryOfflineId, productOfflineId, saleOfflineId, TemporaryIds } from './offline-ids';
import type { OfflineDb } from './offline-db';
import { creationInput, offlineCategory, offlineProduct } from './offline-records';
import { isObject, numberOf } from './offline-values';
import { inShop } from './shop-scope';
import type {
  CacheEntry,
  Json,
  LocalCategory,
  LocalProduct,
  QueuedCategory,
  QueuedProduct,
  QueuedSale,
} from './offline-types';

/** What the store needs from its surroundings. */
export interface OfflineStoreContext {
  readonly db: OfflineDb;
  /** The current shop as the store scopes it (see shopScope). */
  readonly shop: () => number;
  readonly clock?: () => Date;
  readonly random?: () => number;
}

/** A sale record as it would travel: plain JSON, nothing a clone could choke on. */
function plainRecord(value: unknown): Json {
  const copy: unknown = JSON.parse(JSON.stringify(value ?? {}));
  return isObject(copy) ? copy : {};
}

/** The offline id a record already carries, or null. */
function givenOfflineId(record: Json): string | null {
  const id = record['offline_id'];
  return typeof id === 'string' && id.trim() !== '' ? id : null;
}

/**
 * The offline sale store: the current shop's products, categories and
 * customers, the last answer of every read, and the sales, products and
 * categories waiting for the service. Every read is limited to the current
 * shop (and entries of no shop). Reads of the queues, the count and the
 * remembered answers never fail; everything else fails with the database.
 */
export class OfflineStore {
  /** Tells that the queues changed (something was queued or dropped). */
  readonly changes = new Subject<void>();

  private readonly db: OfflineDb;
  private readonly shop: () => number;
  private readonly clock: () => Date;
  private readonly random: () => number;
  private readonly tempIds = new TemporaryIds();

  constructor(context: OfflineStoreContext) {
    this.db = context.db;
    this.shop = context.shop;
    this.clock = context.clock ?? (() => new Date());
    this.random = context.random ?? Math.random;
  }

  private open(): Promise<IDBPDatabase> {
    return this.db.open();
  }

  // ---- Queueing -----------------------------------------------------------

  /**
   * Queues a sale, then lowers the local stock of each product it sells, one
   * transaction per line: a line whose stock cannot be lowered does not undo
   * the sale.
   */
  async queueSale(sale: unknown): Promise<QueuedSale> {
    const now = this.clock();
    const record = plainRecord(sale);
    const entry: QueuedSale = {
      ...record,
      boutique_id: this.shop(),
      offline_id: givenOfflineId(record) ?? saleOfflineId(now.getTime(), this.random),
      created_offline_at: now.toISOString(),
    };
    const db = await this.open();
    await db.put('ventes_queue', entry);
    for (const decrease of stockDecreases(entry)) {
      try {
        await this.lowerStock(decrease.productId, decrease.quantity);
      } catch (failure) {
        console.warn('Stock local non mis à jour :', failure);
      }
    }
    this.changes.next();
    return entry;
  }

  async queueProduct(body: unknown): Promise<LocalProduct> {
    const input = await creationInput(body);
    const now = this.clock();
    const shop = this.shop();
    const stamp = {
      offlineId: productOfflineId(now.getTime(), this.random),
      tempId: this.tempIds.next(now.getTime()),
      shop,
      now,
    };
    const db = await this.open();
    const tx = db.transaction(['categories', 'produits', 'produits_queue'], 'readwrite');
    const categoryId = numberOf(input.fields['categorie_id']);
    const category =
      categoryId === null
        ? undefined
        : ((await tx.objectStore('categories').get(categoryId)) as Json | undefined);
    const { record, payload } = offlineProduct(input, stamp, category ?? null);
    const entry: QueuedProduct = {
      offline_id: stamp.offlineId,
      temp_id: stamp.tempId,
      boutique_id: shop,
      payload,
      produit_obj: record,
      created_offline_at: now.toISOString(),
    };
    await Promise.all([
      tx.objectStore('produits').put(record),
      tx.objectStore('produits_queue').put(entry),
      tx.done,
    ]);
    this.changes.next();
    return record;
  }

  async queueCategory(body: unknown): Promise<LocalCategory> {
    const input = await creationInput(body);
    const now = this.clock();
    const shop = this.shop();
    const stamp = {
      offlineId: categoryOfflineId(now.getTime(), this.random),
      tempId: this.tempIds.next(now.getTime()),
      shop,
      now,
    };
    const { record, payload } = offlineCategory(input, stamp);
    const entry: QueuedCategory = {
      offline_id: stamp.offlineId,
      temp_id: stamp.tempId,
      boutique_id: shop,
      payload,
      categorie_obj: record,
      created_offline_at: now.toISOString(),
    };
    const db = await this.open();
    const tx = db.transaction(['categories', 'categories_queue'], 'readwrite');
    await Promise.all([
      tx.objectStore('categories').put(record),
      tx.objectStore('categories_queue').put(entry),
      tx.done,
    ]);
    this.changes.next();
    return record;
  }

  /**
   * A sale record with its offline id, given once before the sale first
   * leaves: a record that already has one keeps it. Anything that is not a
   * plain record is handed back as it is.
   */
  stampSale(sale: unknown): unknown {
    if (
      !isObject(sale) ||
      Array.isArray(sale) ||
      (typeof FormData !== 'undefined' && sale instanceof FormData)
    )
      return sale;
    if (givenOfflineId(sale) !== null) return sale;
    return { ...sale, offline_id: saleOfflineId(this.clock().getTime(), this.random) };
  }

  /** Lowers one product's local stock (and its queued record when it was made offline). */
  async lowerStock(productId: number | string, quantity: number): Promise<void> {
    const db = await this.open();
    const tx = db.transaction(['produits', 'produits_queue'], 'readwrite');
    const products = tx.objectStore('produits');
    const product = (await products.get(productId)) as LocalProduct | undefined;
    if (product) {
      await products.put(lowerStock(product, quantity));
      if (product.is_offline && product.offline_id) {
        const queue = tx.objectStore('produits_queue');
        const entry = (await queue.get(product.offline_id)) as QueuedProduct | undefined;
        if (entry)
          await queue.put({ ...entry, produit_obj: lowerStock(entry.produit_obj, quantity) });
      }
    }
    await tx.done;
  }

  // ---- Pending work -------------------------------------------------------

  pendingSales(): Promise<QueuedSale[]> {
    return this.pending<QueuedSale>('ventes_queue');
  }

  pendingProducts(): Promise<QueuedProduct[]> {
    return this.pending<QueuedProduct>('produits_queue');
  }

  pendingCategories(): Promise<QueuedCategory[]> {
    return this.pending<QueuedCategory>('categories_queue');
  }

  /** Pending sales, products and categories of the current shop; 0 when unreadable. */
  async pendingCount(): Promise<number> {
    const [sales, products, categories] = await Promise.all([
      this.pendingSales(),
      this.pendingProducts(),
      this.pendingCategories(),
    ]);
    return sales.length + products.length + categories.length;
  }

  private async pending<T extends { boutique_id?: unknown }>(
    store: 'ventes_queue' | 'produits_queue' | 'categories_queue',
  ): Promise<T[]> {
    try {
      const db = await this.open();
      return inShop((await db.getAll(store)) as T[], this.shop());
    } catch {
      return [];
    }
  }

  // ---- Local copies of the shop's data --------------------------------------

  /**
   * Replaces the current shop's stored products by a fresh list, keeping the
   * products made offline that still wait for the service.
   */
  async cacheProducts(list: readonly unknown[]): Promise<void> {
    const shop = this.shop();
    const db = await this.open();
    const tx = db.transaction(['produits', 'produits_queue'], 'readwrite');
    const products = tx.objectStore('produits');
    for (const old of inShop((await products.getAll()) as LocalProduct[], shop)) {
      if (!old.is_offline) await products.delete(old.id);
    }
    for (const item of list) {
      const record = isObject(item) ? storedProduct(item, shop) : null;
      if (record) await products.put(record);
    }
    for (const entry of inShop(
      (await tx.objectStore('produits_queue').getAll()) as QueuedProduct[],
      shop,
    )) {
      await products.put(entry.produit_obj);
    }
    await tx.done;
  }

  async cacheCategories(list: readonly unknown[]): Promise<void> {
    const shop = this.shop();
    const db = await this.open();
    const tx = db.transaction(['categories', 'categories_queue'], 'readwrite');
    const categories = tx.objectStore('categories');
    for (const old of inShop((await categories.getAll()) as LocalCategory[], shop)) {
      if (!old.is_offline) await categories.delete(old.id);
    }
    for (const item of list) {
      const record = isObject(item) ? storedCategory(item, shop) : null;
      if (record) await categories.put(record);
    }
    for (const entry of inShop(
      (await tx.objectStore('categories_queue').getAll()) as QueuedCategory[],
      shop,
    )) {
      await categories.put(entry.categorie_obj);
    }
    await tx.done;
  }

  /** The customers of the last customer list read replace whatever was stored. */
  async cacheClients(list: readonly unknown[]): Promise<void> {
    const db = await this.open();
    const tx = db.transaction('clients', 'readwrite');
    await tx.store.clear();
    for (const item of list) {
      if (isObject(item) && item['id'] !== undefined && item['id'] !== null)
        await tx.store.put(item);
    }
    await tx.done;
  }

  /** Pending products first, then the stored ones; offline first, then by decreasing id. */
  async localProducts(): Promise<LocalProduct[]> {
    const shop = this.shop();
    const db = await this.open();
    const tx = db.transaction(['produits', 'produits_queue'], 'readonly');
    const [stored, queued] = await Promise.all([
      tx.objectStore('produits').getAll() as Promise<LocalProduct[]>,
      tx.objectStore('produits_queue').getAll() as Promise<QueuedProduct[]>,
    ]);
    return localProductList(
      inShop(queued, shop).map((entry) => entry.produit_obj),
      inShop(stored, shop),
    );
  }

  async localCategories(): Promise<LocalCategory[]> {
    const db = await this.open();
    return localCategoryList(
      inShop((await db.getAll('categories')) as LocalCategory[], this.shop()),
    );
  }

  async localClients(): Promise<Json[]> {
    const db = await this.open();
    return (await db.getAll('clients')) as Json[];
  }

  /** A product of the current shop by its id, or by the offline id it was made with. */
  async findProduct(key: number | string): Promise<LocalProduct | null> {
    const products = await this.localProducts();
    const id = numberOf(key);
    return (
      products.find((p) => (id !== null && p.id === id) || p.offline_id === String(key)) ?? null
    );
  }

  // ---- Remembered answers -------------------------------------------------

  async remember(url: string, data: unknown): Promise<void> {
    const shop = this.shop();
    const entry: CacheEntry = {
      cache_key: `${shop}:${url}`,
      boutique_id: shop,
      url,
      data,
      updated_at: Date.now(),
    };
    try {
      const db = await this.open();
      await db.put('generic_cache', entry);
    } catch (failure) {
      console.warn('Réponse non mémorisée :', failure);
    }
  }

  /** The last answer of a read in the current shop; undefined when none was kept. */
  async recall(url: string): Promise<unknown> {
    try {
      const db = await this.open();
      const entry = (await db.get('generic_cache', `${this.shop()}:${url}`)) as
        CacheEntry | undefined;
      return entry?.data;
    } catch {
      return undefined;
    }
  }

  // ---- After the service confirmed ---------------------------------------

  /** Points pending products at the real ids of categories the service created. */
  async remapCategoryIds(pairs: IdPairs): Promise<void> {
    const db = await this.open();
    const tx = db.transaction(['produits_queue', 'produits'], 'readwrite');
    const queue = tx.objectStore('produits_queue');
    for (const entry of inShop((await queue.getAll()) as QueuedProduct[], this.shop())) {
      const next = remapProductCategory(entry, pairs);
      if (!next) continue;
      await queue.put(next);
      await tx.objectStore('produits').put(next.produit_obj);
    }
    await tx.done;
  }

  /** Points the lines of pending sales at the real ids of products the service created. */
  async remapProductIds(pairs: IdPairs): Promise<void> {
    const db = await this.open();
    const tx = db.transaction('ventes_queue', 'readwrite');
    for (const sale of inShop((await tx.store.getAll()) as QueuedSale[], this.shop())) {
      const next = remapSaleProducts(sale, pairs);
      if (next) await tx.store.put(next);
    }
    await tx.done;
  }

  async dropSales(offlineIds: readonly string[]): Promise<void> {
    if (offlineIds.length === 0) return;
    const db = await this.open();
    const tx = db.transaction('ventes_queue', 'readwrite');
    // All deletes are requested at once: awaiting each one costs a turn of the
    // event loop per sale, which a synchronisation of a thousand sales feels.
    await Promise.all([...offlineIds.map((id) => tx.store.delete(id)), tx.done]);
    this.changes.next();
  }

  /** Drops confirmed products: their queue entries and their temporary local records. */
  async dropProducts(entries: readonly QueuedProduct[]): Promise<void> {
    await this.dropCreations('produits_queue', 'produits', entries);
  }

  async dropCategories(entries: readonly QueuedCategory[]): Promise<void> {
    await this.dropCreations('categories_queue', 'categories', entries);
  }

  private async dropCreations(
    queueName: 'produits_queue' | 'categories_queue',
    recordsName: 'produits' | 'categories',
    entries: readonly { offline_id: string; temp_id: number }[],
  ): Promise<void> {
    if (entries.length === 0) return;
    const db = await this.open();
    const tx = db.transaction([queueName, recordsName], 'readwrite');
    for (const entry of entries) {
      await tx.objectStore(queueName).delete(entry.offline_id);
      await tx.objectStore(recordsName).delete(entry.temp_id);
    }
    await tx.done;
    this.changes.next();
  }
}
