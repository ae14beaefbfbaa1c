import { HttpClient, HttpHeaders } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { BehaviorSubject, Observable } from 'rxjs';

import { HostBridge } from '../host/host-bridge.service';
import { sharedHeaders } from '../http/shared-headers';
import { StorageKeys, localStore } from '../session/storage-keys';
import { OFFLINE_FALLBACK, type ReadKind } from './offline-fallback';

/** The current shop: id and name as text, or nothing. */
export interface CurrentBoutique {
  readonly id: string | null;
  readonly nom: string | null;
}

function blank(value: string | number | null | undefined): boolean {
  return value === null || value === undefined || String(value).trim() === '';
}

/**
 * The shared access to the service for the screens, and the holder of the
 * current shop. Requests get their address and headers from the request
 * rewriter and their toasts from the response reporter; this service adds
 * the JSON content type and hands reads, and the creations the caller asks
 * to queue, to the offline store with the kind of answer the caller chose.
 */
@Injectable({ providedIn: 'root' })
export class DataService {
  private readonly http = inject(HttpClient);
  private readonly host = inject(HostBridge);
  private readonly offline = inject(OFFLINE_FALLBACK);

  private readonly boutique = new BehaviorSubject<CurrentBoutique>({
    id: localStore.get(StorageKeys.boutiqueId),
    nom: localStore.get(StorageKeys.boutiqueNom),
  });

  /** Every change of the current shop, starting with the present one. */
  readonly boutique$: Observable<CurrentBoutique> = this.boutique.asObservable();

  /** Makes a shop current (blank values remove their key) and tells the listeners. */
  setBoutique(id: string | number | null | undefined, nom: string | null | undefined): void {
    const idText = blank(id) ? null : String(id).trim();
    const nomText = blank(nom) ? null : String(nom).trim();
    if (idText === null) localStore.remove(StorageKeys.boutiqueId);
    else localStore.set(StorageKeys.boutiqueId, idText);
    if (nomText === null) localStore.remove(StorageKeys.boutiqueNom);
    else localStore.set(StorageKeys.boutiqueNom, nomText);
    this.boutique.next({ id: idText, nom: nomText });
  }

  /** Leaves no shop current (logout, shop switch). */
  clearBoutique(): void {
    this.setBoutique(null, null);
  }

  getCurrentBoutique(): CurrentBoutique {
    return this.boutique.value;
  }

  /** The shared header set, for services that call the HTTP client directly. */
  getHeaders(): HttpHeaders {
    return new HttpHeaders(
      sharedHeaders({
        token: localStore.get(StorageKeys.accessToken),
        boutiqueId: localStore.get(StorageKeys.boutiqueId),
        platform: this.host.platformMarker(),
      }),
    );
  }

  /** A read whose offline answer is the last answer remembered for this address. */
  getAll<T = unknown>(address: string): Observable<T> {
    return this.read({ kind: 'remembered' }, address);
  }

  /** The product list (catalogue, replenishment): offline, the local products, pending ones first. */
  getProductList<T = unknown>(address: string): Observable<T> {
    return this.read({ kind: 'local-list', list: 'produits' }, address);
  }

  /** The category list: offline, the local categories, pending ones first. */
  getCategoryList<T = unknown>(address: string): Observable<T> {
    return this.read({ kind: 'local-list', list: 'categories' }, address);
  }

  /** The customer list: offline, the customers last read. */
  getCustomerList<T = unknown>(address: string): Observable<T> {
    return this.read({ kind: 'local-list', list: 'clients' }, address);
  }

  /** The sales history: the sales still waiting to be sent come first, online and offline. */
  getSalesHistory<T = unknown>(address: string): Observable<T> {
    return this.read({ kind: 'local-list', list: 'historique' }, address);
  }

  getById<T = unknown>(address: string, id: string | number): Observable<T> {
    return this.read({ kind: 'one' }, `${address}/${id}`);
  }

  /** One product: offline, or when the service fails, the local product with this id. */
  getProduct<T = unknown>(address: string, id: string | number): Observable<T> {
    return this.read({ kind: 'product', id: String(id) }, `${address}/${id}`);
  }

  /**
   * A file the service produces (a dump, a report), read whole as bytes. It
   * only exists on the service: offline it fails like any refused request.
   */
  getFile(address: string): Observable<Blob> {
    return this.http.get(address, { responseType: 'blob' });
  }

  /** A plain creation: it goes to the service or fails, nothing is queued. */
  add<T = unknown>(address: string, body: unknown): Observable<T> {
    return this.post<T>(address, body);
  }

  /** Sends this sale, or queues it when the service cannot be reached; it carries its offline id from the first send. */
  sendSaleOrQueue<T = unknown>(address: string, sale: unknown): Observable<T> {
    return this.offline.create('vente', sale, (sent) => this.post<T>(address, sent));
  }

  /** Creates this product, or queues it with a local record when the service cannot be reached. */
  createProductOrQueue<T = unknown>(address: string, product: unknown): Observable<T> {
    return this.offline.create('produit', product, (sent) => this.post<T>(address, sent));
  }

  /** Creates this category, or queues it with a local record when the service cannot be reached. */
  createCategoryOrQueue<T = unknown>(address: string, category: unknown): Observable<T> {
    return this.offline.create('categorie', category, (sent) => this.post<T>(address, sent));
  }

  update<T = unknown, B extends { id: string | number } = { id: string | number }>(
    address: string,
    body: B,
  ): Observable<T> {
    return this.http.put<T>(`${address}/${body.id}`, body, { headers: this.contentType(body) });
  }

  updateCat<T = unknown>(address: string, id: string | number, body: unknown): Observable<T> {
    return this.http.put<T>(`${address}/${id}`, body, { headers: this.contentType(body) });
  }

  delete<T = unknown>(address: string, id: string | number): Observable<T> {
    return this.http.delete<T>(`${address}/${id}`);
  }

  /** PATCH address/{a} with body b; with b absent, PATCH address with body a. */
  patch<T = unknown>(address: string, a: unknown, b?: unknown): Observable<T> {
    if (b === undefined) return this.http.patch<T>(address, a, { headers: this.contentType(a) });
    return this.http.patch<T>(`${address}/${a}`, b, { headers: this.contentType(b) });
  }

  getByAnnee<T = unknown>(address: string, annee: string | number): Observable<T> {
    return this.list('list', `${address}/${annee}`);
  }

  getByMois<T = unknown>(
    address: string,
    annee: string | number,
    mois: string | number,
  ): Observable<T> {
    return this.list('list', `${address}/${annee}/${mois}`);
  }

  /** GET address/{a}/{b}/{c}, or address/{a}/{b} when c is absent. */
  getByJour<T = unknown>(
    address: string,
    a: string | number,
    b: string | number,
    c?: string | number,
  ): Observable<T> {
    return this.list('day', c === undefined ? `${address}/${a}/${b}` : `${address}/${a}/${b}/${c}`);
  }

  getByIntervalle<T = unknown>(address: string, from: string, to: string): Observable<T> {
    return this.list('list', `${address}/${from}/${to}`);
  }

  getByLimit<T = unknown>(address: string, n: string | number): Observable<T> {
    return this.list('list', `${address}/${n}`);
  }

  private list<T>(kind: 'list' | 'day', target: string): Observable<T> {
    return this.read({ kind }, target);
  }

  private read<T>(kind: ReadKind, address: string): Observable<T> {
    return this.offline.read(kind, address, this.http.get<T>(address));
  }

  private post<T>(address: string, body: unknown): Observable<T> {
    return this.http.post<T>(address, body, { headers: this.contentType(body) });
  }

  /** JSON bodies say so; multipart bodies get their boundary from the HTTP layer. */
  private contentType(body: unknown): HttpHeaders {
    const isForm = typeof FormData !== 'undefined' && body instanceof FormData;
    return isForm ? new HttpHeaders() : new HttpHeaders({ 'Content-Type': 'application/json' });
  }
}
