import { wrap, type IDBPDatabase } from 'idb';

export const OFFLINE_DB_NAME = 'tobaro_pos_offline';
export const OFFLINE_DB_VERSION = 2;

/** Every object store of the local database, with its key. */
export const OFFLINE_STORES = {
  produits: 'id',
  categories: 'id',
  clients: 'id',
  ventes_queue: 'offline_id',
  produits_queue: 'offline_id',
  categories_queue: 'offline_id',
  generic_cache: 'cache_key',
} as const;

export type OfflineStoreName = keyof typeof OFFLINE_STORES;

export const NO_DATABASE = 'IndexedDB non disponible';

function openDatabase(factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(OFFLINE_DB_NAME, OFFLINE_DB_VERSION);
    // Any version upgrade only adds what is missing: nothing stored is lost.
    request.onupgradeneeded = () => {
      const db = request.result;
      for (const [name, keyPath] of Object.entries(OFFLINE_STORES)) {
        if (!db.objectStoreNames.contains(name)) db.createObjectStore(name, { keyPath });
      }
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error(NO_DATABASE));
  });
}

/**
 * The one connection to the local database, opened on first use. A failed
 * open is reported and forgotten, so the next operation tries again; a page
 * without IndexedDB fails every operation with the same French text.
 */
export class OfflineDb {
  private connection: Promise<IDBPDatabase> | null = null;

  constructor(private readonly factory: () => IDBFactory | undefined) {}

  open(): Promise<IDBPDatabase> {
    if (this.connection) return this.connection;
    const factory = this.factory();
    if (!factory) return Promise.reject(new Error(NO_DATABASE));
    const opening = openDatabase(factory).then(
      (raw) => {
        // Another tab upgrading, or the browser dropping the database: reopen next time.
        raw.onversionchange = () => {
          raw.close();
          this.forget(opening);
        };
        raw.onclose = () => this.forget(opening);
        return wrap(raw);
      },
      (failure: unknown) => {
        console.error('Erreur IndexedDB Tobaro:', failure);
        this.forget(opening);
        throw new Error(NO_DATABASE);
      },
    );
    this.connection = opening;
    return opening;
  }

  /** Closes the connection (tests, and pages that leave). */
  async close(): Promise<void> {
    const current = this.connection;
    this.connection = null;
    if (current) (await current.catch(() => null))?.close();
  }

  private forget(opening: Promise<IDBPDatabase>): void {
    if (this.connection === opening) this.connection = null;
  }
}
