import { HttpClient, HttpHeaders } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { BehaviorSubject, Observable } from 'rxjs';

import { HostBridge } from '../host/host-bridge.service';
import { sharedHeaders } from '../http/shared-headers';
import { StorageKeys, localStore } from '../session/storage-keys';
import { OFFLINE_FALLBACK } from './offline-fallback';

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
 * the JSON content type and hands reads and creations to the offline store.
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

  getAll<T = unknown>(address: string): Observable<T> {
    return this.offline.read('all', address, this.http.get<T>(address));
  }

  getById<T = unknown>(address: string, id: string | number): Observable<T> {
    const target = `${address}/${id}`;
    return this.offline.read('one', target, this.http.get<T>(target));
  }

  add<T = unknown>(address: string, body: unknown): Observable<T> {
    return this.offline.create(address, body, (sent) => this.http.post<T>(address, sent, { headers: this.contentType(sent) }));
  }

  update<T = unknown, B extends { id: string | number } = { id: string | number }>(address: string, body: B): Observable<T> {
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

  getByMois<T = unknown>(address: string, annee: string | number, mois: string | number): Observable<T> {
    return this.list('list', `${address}/${annee}/${mois}`);
  }

  /** GET address/{a}/{b}/{c}, or address/{a}/{b} when c is absent. */
  getByJour<T = unknown>(address: string, a: string | number, b: string | number, c?: string | number): Observable<T> {
    return this.list('day', c === undefined ? `${address}/${a}/${b}` : `${address}/${a}/${b}/${c}`);
  }

  getByIntervalle<T = unknown>(address: string, from: string, to: string): Observable<T> {
    return this.list('list', `${address}/${from}/${to}`);
  }

  getByLimit<T = unknown>(address: string, n: string | number): Observable<T> {
    return this.list('list', `${address}/${n}`);
  }

  private list<T>(kind: 'list' | 'day', target: string): Observable<T> {
    return this.offline.read(kind, target, this.http.get<T>(target));
  }

  /** JSON bodies say so; multipart bodies get their boundary from the HTTP layer. */
  private contentType(body: unknown): HttpHeaders {
    const isForm = typeof FormData !== 'undefined' && body instanceof FormData;
    return isForm ? new HttpHeaders() : new HttpHeaders({ 'Content-Type': 'application/json' });
  }
}
