import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { Observable } from 'rxjs';

import { DataService } from './data.service';
import { OFFLINE_FALLBACK, type OfflineFallback } from './offline-fallback';

const A = 'http://127.0.0.1:8001/api/ventesparjour';

describe('DataService', () => {
  let data: DataService;
  let backend: HttpTestingController;
  const seen: string[] = [];
  const fallback: OfflineFallback = {
    read: <T>(kind: string, address: string, online: Observable<T>) => (seen.push(`${kind} ${address}`), online),
    create: <T>(address: string, body: unknown, send: (b: unknown) => Observable<T>) => (seen.push(`create ${address}`), send(body)),
  };

  beforeEach(() => {
    localStorage.clear();
    seen.length = 0;
    TestBed.configureTestingModule({
      providers: [provideHttpClient(), provideHttpClientTesting(), { provide: OFFLINE_FALLBACK, useValue: fallback }],
    });
    data = TestBed.inject(DataService);
    backend = TestBed.inject(HttpTestingController);
  });

  afterEach(() => backend.verify());

  it.each([
    ['getAll', (d: DataService) => d.getAll(A), 'GET', A, 'all'],
    ['getById', (d: DataService) => d.getById(A, 5), 'GET', `${A}/5`, 'one'],
    ['getByAnnee', (d: DataService) => d.getByAnnee(A, 2025), 'GET', `${A}/2025`, 'list'],
    ['getByMois', (d: DataService) => d.getByMois(A, 2025, 3), 'GET', `${A}/2025/3`, 'list'],
    ['getByJour with three parts', (d: DataService) => d.getByJour(A, 2025, 3, 14), 'GET', `${A}/2025/3/14`, 'day'],
    ['getByJour with two parts', (d: DataService) => d.getByJour(A, 2025, 3), 'GET', `${A}/2025/3`, 'day'],
    ['getByIntervalle', (d: DataService) => d.getByIntervalle(A, '2025-01-01', '2025-01-31'), 'GET', `${A}/2025-01-01/2025-01-31`, 'list'],
    ['getByLimit', (d: DataService) => d.getByLimit(A, 10), 'GET', `${A}/10`, 'list'],
    ['add', (d: DataService) => d.add(A, { a: 1 }), 'POST', A, 'create'],
    ['update', (d: DataService) => d.update(A, { id: 9, a: 1 }), 'PUT', `${A}/9`, null],
    ['updateCat', (d: DataService) => d.updateCat(A, 4, { nom: 'x' }), 'PUT', `${A}/4`, null],
    ['delete', (d: DataService) => d.delete(A, 4), 'DELETE', `${A}/4`, null],
    ['patch with id and body', (d: DataService) => d.patch(A, 4, { s: 1 }), 'PATCH', `${A}/4`, null],
    ['patch with body only', (d: DataService) => d.patch(A, { s: 1 }), 'PATCH', A, null],
  ])('%s', (_case, call, method, address, kind) => {
    call(data).subscribe();
    const request = backend.expectOne({ method, url: address });
    if (method !== 'GET' && method !== 'DELETE') {
      expect(request.request.headers.get('Content-Type')).toBe('application/json');
    }
    request.flush({});
    expect(seen).toEqual(kind === null ? [] : [kind === 'create' ? `create ${address}` : `${kind} ${address}`]);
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
    TestBed.configureTestingModule({ providers: [provideHttpClient(), provideHttpClientTesting()] });
    expect(TestBed.inject(DataService).getCurrentBoutique()).toEqual({ id: '3', nom: 'Centrale' });
  });
});
