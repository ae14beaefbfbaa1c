import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { BehaviorSubject, Observable, catchError, finalize, map, of, shareReplay } from 'rxjs';

import { environment } from '../environments/environment';
import { NetworkMonitor } from '../network/network-monitor';
import { StorageKeys, boutiqueCacheKey, isUsableShopId, localStore } from '../session/storage-keys';
import { boutiqueRecordFrom, cachedBoutiqueRecord, type BoutiqueRecord } from './boutique-record';
import { DEFAULT_ACCENT, THEME_VARIABLES, themeVariables } from './boutique-theme';
import { defaultProductImage, productImage } from './default-product-image';
import { FALLBACK_NATURE, type Nature } from './nature';
import { natureLink, saleLink } from './nature-link';
import { naturePalette } from './nature-palettes';
import { natureUnits, unitLabel } from './unit-label';

/** What the theme needs of a shop. */
export interface ThemedShop {
  readonly couleur_principale?: string | null;
  readonly couleur_secondaire?: string | null;
  readonly nature?: Pick<Nature, 'slug'> | null;
}

function nonBlank(value: string | null | undefined): string | null {
  return value && value.trim() !== '' ? value.trim() : null;
}

/**
 * Loads the current shop's record and nature, keeps them in memory, caches
 * them per shop for offline starts, and themes the page in the shop's
 * colours. Loading never fails towards its caller: the cache or the
 * fallback nature stands in.
 */
@Injectable({ providedIn: 'root' })
export class NatureLoader {
  private readonly http = inject(HttpClient);
  private readonly network = inject(NetworkMonitor);

  private readonly nature = new BehaviorSubject<Nature | null>(null);
  private readonly boutique = new BehaviorSubject<BoutiqueRecord | null>(null);
  /** The shop id whose nature is in memory. */
  private loadedFor: string | null = null;
  /**
   * The shop of the latest request. Only its load may fill the memory: an
   * answer for a shop the user has already left comes too late, whatever
   * order the answers arrive in.
   */
  private wanted: string | null = null;
  private readonly pending = new Map<string, Observable<Nature>>();

  readonly nature$ = this.nature.asObservable();
  readonly boutique$ = this.boutique.asObservable();

  constructor() {
    // The last shop's colours show from the first paint, before any load.
    const accent = localStore.get(StorageKeys.boutiqueAccent);
    if (accent !== null)
      this.setThemeVariables(accent, localStore.get(StorageKeys.boutiqueSecondary) ?? '');
  }

  loadNature(id: string | number): Observable<Nature> {
    const key = String(id);
    this.wanted = key;
    const inMemory = this.nature.value;
    if (inMemory && this.loadedFor === key) return of(inMemory);
    if (!this.network.isOnline()) return of(this.settleOffline(key));
    const running = this.pending.get(key);
    if (running) return running;

    const load = this.http.get<unknown>(`${environment.apiUrl}/boutiques/${key}`).pipe(
      map((answer) => {
        const record = boutiqueRecordFrom(answer, key);
        localStore.set(boutiqueCacheKey(key), JSON.stringify(record));
        this.settle(key, record);
        return record.nature;
      }),
      catchError((failure: unknown) => {
        console.warn('Chargement de la nature impossible, repli sur le cache :', failure);
        return of(this.settleOffline(key));
      }),
      finalize(() => this.pending.delete(key)),
      shareReplay({ bufferSize: 1, refCount: false }),
    );
    this.pending.set(key, load);
    return load;
  }

  /**
   * Whether unprefixed addresses follow the table of `slug`: without a shop
   * (or a session to load it with) only the default table does.
   */
  isNatureObservable(slug: string): Observable<boolean> {
    const shopId = localStore.get(StorageKeys.boutiqueId);
    if (!isUsableShopId(shopId) || !localStore.get(StorageKeys.accessToken)) {
      return of(slug === 'default' || slug === '');
    }
    return this.loadNature(shopId).pipe(map((nature) => (nature.slug || 'default') === slug));
  }

  getCurrentNature(): Nature | null {
    return this.nature.value;
  }

  getCurrentBoutique(): BoutiqueRecord | null {
    return this.boutique.value;
  }

  isNature(slug: string): boolean {
    return this.nature.value?.slug === slug;
  }

  resetNature(): void {
    this.wanted = null;
    this.loadedFor = null;
    this.nature.next(null);
    this.boutique.next(null);
    this.resetBoutiqueTheme();
  }

  getUnits(): string[] {
    return natureUnits(this.nature.value);
  }

  getUnitLabel(): string {
    return unitLabel(this.nature.value);
  }

  getFeature(key: string): unknown {
    return this.nature.value?.config?.[key];
  }

  /** The in-app address of `path` for the current nature. */
  link(path: string): string {
    return natureLink(path, this.nature.value?.slug);
  }

  saleLink(): string {
    return saleLink(this.nature.value?.slug);
  }

  /** Publishes the shop as current and colours the page with its accent and secondary colour. */
  applyBoutiqueTheme(shop: ThemedShop): void {
    if (this.isRecord(shop)) this.boutique.next(shop);
    const accent = nonBlank(shop.couleur_principale) ?? DEFAULT_ACCENT;
    const secondary =
      nonBlank(shop.couleur_secondaire) ?? naturePalette(shop.nature?.slug).accentPeek;
    localStore.set(StorageKeys.boutiqueAccent, accent);
    localStore.set(StorageKeys.boutiqueSecondary, secondary);
    this.setThemeVariables(accent, secondary);
  }

  resetBoutiqueTheme(): void {
    localStore.remove(StorageKeys.boutiqueAccent);
    localStore.remove(StorageKeys.boutiqueSecondary);
    this.clearThemeVariables();
  }

  getProductImage(path: string | null | undefined, slug?: string): string {
    return productImage(path, () => this.getDefaultProductImage(slug));
  }

  getDefaultProductImage(slug?: string): string {
    return defaultProductImage(naturePalette(slug ?? this.nature.value?.slug));
  }

  private isRecord(shop: ThemedShop): shop is BoutiqueRecord {
    return 'id' in shop && 'nom' in shop && !!shop.nature;
  }

  private settle(key: string, record: BoutiqueRecord): void {
    if (key !== this.wanted) return;
    this.loadedFor = key;
    this.applyBoutiqueTheme(record);
    this.nature.next(record.nature);
  }

  /** Offline or after a failure: the cached record, else a stand-in with the fallback nature. */
  private settleOffline(key: string): Nature {
    const record = cachedBoutiqueRecord(localStore.getJson(boutiqueCacheKey(key))) ?? {
      id: key,
      nom: localStore.get(StorageKeys.boutiqueNom) || 'Ma Boutique',
      nature: FALLBACK_NATURE,
    };
    this.settle(key, record);
    return record.nature;
  }

  private setThemeVariables(accent: string, secondary: string): void {
    this.clearThemeVariables();
    const style = globalThis.document?.documentElement.style;
    if (!style) return;
    for (const [name, value] of Object.entries(themeVariables(accent, secondary))) {
      style.setProperty(name, value);
    }
  }

  private clearThemeVariables(): void {
    const style = globalThis.document?.documentElement.style;
    if (!style) return;
    for (const name of THEME_VARIABLES) style.removeProperty(name);
  }
}
