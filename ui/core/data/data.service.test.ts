import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { Observable } from 'rxjs';

import { DataService } from './data.service';
import {
  OFFLINE_FALLBACK,
  type OfflineFallback,
  type QueuedKind,
  type ReadKind,
} from './offline-fallback';

const A = 'http://127.0.0.1:8001/api/ventesparjour';

describe('DataService', () => {
  let data: DataService;
  let backend: HttpTestingController;
  const seen: string[] = [];
  const fallback: OfflineFallback = {
    read: <T>(kind: ReadKind, address: string, online: Observable<T>) => (
      seen.push(`${JSON.stringify(kind)} ${address}`),
      online
    ),
    create: <T>(kind: QueuedKind, body: unknown, send: (b: unknown) => Observable<T>) => (
      seen.push(`queue ${kind}`),
      send(body)
    ),
  };

  beforeEach(() => {
    localStorage.clear();
    seen.length = 0;
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(),
        provideHttpClientTesting(),
        { provide: OFFLINE_FALLBACK, useValue: fallback },
      ],
    });
    data = TestBed.inject(DataService);
    backend = TestBed.inject(HttpTestingController);
  });

  afterEach(() => backend.verify());

  // What the caller asked for decides the offline answer, whatever the address: the kind is passed on as given.
  it.each([
    ['getAll', (d: DataService) => d.getAll(A), 'GET', A, { kind: 'remembered' }],
    [
      'getProductList',
      (d: DataService) => d.getProductList(A),
      'GET',
      A,
      { kind: 'local-list', list: 'produits' },
    ],
    [
      'getCategoryList',
      (d: DataService) => d.getCategoryList(A),
      'GET',
      A,
      { kind: 'local-list', list: 'categories' },
    ],
    [
      'getCustomerList',
      (d: DataService) => d.getCustomerList(A),
      'GET',
      A,
      { kind: 'local-list', list: 'clients' },
    ],
    [
      'getSalesHistory',
      (d: DataService) => d.getSalesHistory(A),
      'GET',
      A,
      { kind: 'local-list', list: 'historique' },
    ],
    ['getById', (d: DataService) => d.getById(A, 5), 'GET', `${A}/5`, { kind: 'one' }],
    [
      'getProduct',
      (d: DataService) => d.getProduct(A, 5),
      'GET',
      `${A}/5`,
      { kind: 'product', id: '5' },
    ],
    ['getByAnnee', (d: DataService) => d.getByAnnee(A, 2025), 'GET', `${A}/2025`, { kind: 'list' }],
    [
      'getByMois',
      (d: DataService) => d.getByMois(A, 2025, 3),
      'GET',
      `${A}/2025/3`,
      { kind: 'list' },
    ],
    [
      'getByJour with three parts',
      (d: DataService) => d.getByJour(A, 2025, 3, 14),
      'GET',
      `${A}/2025/3/14`,
      { kind: 'day' },
    ],
    [
      'getByJour with two parts',
      (d: DataService) => d.getByJour(A, 2025, 3),
      'GET',
      `${A}/2025/3`,
      { kind: 'day' },
    ],
    [
      'getByIntervalle',
      (d: DataService) => d.getByIntervalle(A, '2025-01-01', '2025-01-31'),
      'GET',
      `${A}/2025-01-01/2025-01-31`,
      { kind: 'list' },
    ],
    ['getByLimit', (d: DataService) => d.getByLimit(A, 10), 'GET', `${A}/10`, { kind: 'list' }],
    ['add', (d: DataService) => d.add(A, { a: 1 }), 'POST', A, null],
    [
      'sendSaleOrQueue',
      (d: DataService) => d.sendSaleOrQueue(A, { a: 1 }),
      'POST',
      A,
      'queue vente',
    ],
    [
      'createProductOrQueue',
      (d: DataService) => d.createProductOrQueue(A, { a: 1 }),
      'POST',
      A,
      'queue produit',
    ],
    [
      'createCategoryOrQueue',
      (d: DataService) => d.createCategoryOrQueue(A, { a: 1 }),
      'POST',
      A,
      'queue categorie',
    ],
    ['update', (d: DataService) => d.update(A, { id: 9, a: 1 }), 'PUT', `${A}/9`, null],
    ['updateCat', (d: DataService) => d.updateCat(A, 4, { nom: 'x' }), 'PUT', `${A}/4`, null],
    ['delete', (d: DataService) => d.delete(A, 4), 'DELETE', `${A}/4`, null],
    [
      'patch with id and body',
      (d: DataService) => d.patch(A, 4, { s: 1 }),
      'PATCH',
      `${A}/4`,
      null,
    ],
    ['patch with body only', (d: DataService) => d.patch(A, { s: 1 }), 'PATCH', A, null],
  ] as const)('%s', (_case, call, method, address, kind) => {
    call(data).subscribe();
    const request = backend.expectOne({ method, url: address });
    if (method !== 'GET' && method !== 'DELETE') {
      expect(request.request.headers.get('Content-Type')).toBe('application/json');
    }
    request.flush({});
    const expected =
      kind === null
        ? []
        : typeof kind === 'string'
          ? [kind]
          : [`${JSON.stringify(kind)} ${address}`];
    expect(seen).toEqual(expected);
  });

  it('lets multipart bodies carry their own content type', () => {
    const form = new FormData();
    form.append('nom', 'Savon');
    data.add(A, form).subscribe();
    const request = backend.expectOne(A);
    expect(request.request.headers.has('Content-Type')).toBe(false);
    expect(request.request.body).toBe(form);
    request.flush({});
  });

  it('reads a file as bytes and never answers it from the offline store', () => {
    let file: Blob | undefined;
    data.getFile(A).subscribe((answer) => (file = answer));
    const request = backend.expectOne({ method: 'GET', url: A });
    expect(request.request.responseType).toBe('blob');
    request.flush(new Blob(['-- dump'], { type: 'application/sql' }));
    expect(file?.size).toBe(7);
    expect(seen).toEqual([]);
  });

  it('holds the current shop, mirrors it in storage and tells every change', () => {
    const changes: unknown[] = [];
    data.boutique$.subscribe((shop) => changes.push(shop));
    data.setBoutique(12, ' Annexe ');
    expect(localStorage.getItem('boutique_id')).toBe('12');
    expect(localStorage.getItem('boutique_nom')).toBe('Annexe');
    data.setBoutique('12', '');
    expect(localStorage.getItem('boutique_nom')).toBeNull();
    data.clearBoutique();
    expect(localStorage.getItem('boutique_id')).toBeNull();
    expect(changes).toEqual([
      { id: null, nom: null },
      { id: '12', nom: 'Annexe' },
      { id: '12', nom: null },
      { id: null, nom: null },
    ]);
  });

  it('reads the current shop back from storage at start', () => {
    localStorage.setItem('boutique_id', '3');
    localStorage.setItem('boutique_nom', 'Centrale');
    TestBed.resetTestingModule();
    TestBed.configureTestingModule({
      providers: [provideHttpClient(), provideHttpClientTesting()],
    });
    expect(TestBed.inject(DataService).getCurrentBoutique()).toEqual({ id: '3', nom: 'Centrale' });
  });
});
