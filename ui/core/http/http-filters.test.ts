import { HttpClient, provideHttpClient, withInterceptors } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { firstValueFrom } from 'rxjs';

import { API_BASE } from '../api/api-endpoints';
import { HOST_PLATFORM_MARKER } from '../host/host-bridge.service';
import { ApiFailure } from './api-failure';
import { quietFailures } from './report-context';
import { requestRewriter } from './request-rewriter';
import { responseReporter } from './response-reporter';

describe('request rewriter and response reporter together', () => {
  let http: HttpClient;
  let backend: HttpTestingController;
  const toasts = { success: vi.fn(), error: vi.fn() };
  const router = { navigateByUrl: vi.fn(() => Promise.resolve(true)) };

  beforeEach(() => {
    localStorage.clear();
    toasts.success.mockClear();
    toasts.error.mockClear();
    router.navigateByUrl.mockClear();
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(withInterceptors([requestRewriter, responseReporter])),
        provideHttpClientTesting(),
        { provide: ToastrService, useValue: toasts },
        { provide: Router, useValue: router },
      ],
    });
    http = TestBed.inject(HttpClient);
    backend = TestBed.inject(HttpTestingController);
  });

  afterEach(() => {
    backend.verify();
    delete window.__TOBARO__;
  });

  it('sends relative calls to the API base with the stored session, read at each request', () => {
    localStorage.setItem('access_token', 'tok-1');
    localStorage.setItem('boutique_id', '7');
    http.get('produits').subscribe();
    const first = backend.expectOne(`${API_BASE}/produits`);
    expect(first.request.headers.get('Authorization')).toBe('Bearer tok-1');
    expect(first.request.headers.get('X-Boutique-Id')).toBe('7');
    expect(first.request.headers.get('Accept')).toBe('application/json');
    expect(first.request.headers.has('X-Platform')).toBe(false);
    first.flush([]);

    // A logout takes effect on the very next request.
    localStorage.removeItem('access_token');
    localStorage.setItem('boutique_id', 'null');
    http.get('/produits').subscribe();
    const second = backend.expectOne(`${API_BASE}/produits`);
    expect(second.request.headers.has('Authorization')).toBe(false);
    expect(second.request.headers.has('X-Boutique-Id')).toBe(false);
    second.flush([]);
  });

  it('replaces a header the caller set and marks requests from the desktop host', () => {
    window.__TOBARO__ = { invoke: () => Promise.resolve() };
    localStorage.setItem('access_token', 'tok-2');
    http
      .get(`${API_BASE}/natures`, {
        headers: { Authorization: 'Bearer stale', Accept: 'text/html' },
      })
      .subscribe();
    const call = backend.expectOne(`${API_BASE}/natures`);
    expect(call.request.headers.getAll('Authorization')).toEqual(['Bearer tok-2']);
    expect(call.request.headers.get('Accept')).toBe('application/json');
    expect(call.request.headers.get('X-Platform')).toBe(HOST_PLATFORM_MARKER);
    call.flush([]);
  });

  it('never sends the token or the shop to another host, nor rewrites assets', () => {
    localStorage.setItem('access_token', 'tok-3');
    localStorage.setItem('boutique_id', '2');
    http.get('https://example.org/rates.json').subscribe();
    const foreign = backend.expectOne('https://example.org/rates.json');
    expect(foreign.request.headers.has('Authorization')).toBe(false);
    expect(foreign.request.headers.has('X-Boutique-Id')).toBe(false);
    foreign.flush({});
    http.get('assets/icons/wave.png').subscribe();
    backend.expectOne('assets/icons/wave.png').flush({});
  });

  it('shows the service message after a write, never after a read', async () => {
    const deleted = firstValueFrom(http.delete(`${API_BASE}/clients/3`));
    backend.expectOne(`${API_BASE}/clients/3`).flush({ message: 'Client supprimé avec succès' });
    expect(await deleted).toEqual({ message: 'Client supprimé avec succès' });
    const read = firstValueFrom(http.get(`${API_BASE}/annulevente/3`));
    backend.expectOne(`${API_BASE}/annulevente/3`).flush({ message: 'Vente annulée avec succès' });
    await read;
    expect(toasts.success.mock.calls).toEqual([
      [
        'Client supprimé avec succès',
        'Succès',
        expect.objectContaining({
          timeOut: 3500,
          closeButton: true,
          progressAnimation: 'increasing',
        }),
      ],
    ]);
  });

  it('reports a failure once and hands on its status, body and text', async () => {
    const body = {
      message: 'Données invalides',
      errors: { nom: ['Le nom est requis.'], prix: ['Prix invalide.'] },
    };
    const outcome = firstValueFrom(http.post(`${API_BASE}/produits`, {})).catch((e: unknown) => e);
    backend
      .expectOne(`${API_BASE}/produits`)
      .flush(body, { status: 422, statusText: 'Unprocessable Entity' });
    const failure = (await outcome) as ApiFailure;
    expect(failure).toBeInstanceOf(ApiFailure);
    expect(failure.status).toBe(422);
    expect(failure.error).toEqual(body);
    expect(failure.message).toBe('Données invalides: Le nom est requis., Prix invalide.');
    expect(toasts.error).toHaveBeenCalledTimes(1);
    expect(toasts.error).toHaveBeenCalledWith(
      failure.message,
      'Erreur',
      expect.objectContaining({ timeOut: 5000, closeButton: true }),
    );
    expect(router.navigateByUrl).not.toHaveBeenCalled();
  });

  it('hands on status 0 when the service cannot be reached', async () => {
    const outcome = firstValueFrom(http.get(`${API_BASE}/produits`)).catch((e: unknown) => e);
    backend.expectOne(`${API_BASE}/produits`).error(new ProgressEvent('error'), { status: 0 });
    const failure = (await outcome) as ApiFailure;
    expect(failure.status).toBe(0);
    expect(failure.message).toBe(
      'Impossible de contacter le serveur. Veuillez vérifier votre connexion Internet.',
    );
  });

  it('ends the session on a 401 from any call', async () => {
    localStorage.setItem('access_token', 'revoked');
    localStorage.setItem('user_role', 'vendeur');
    const outcome = firstValueFrom(http.get(`${API_BASE}/user/check-status`)).catch(
      (e: unknown) => e,
    );
    backend
      .expectOne(`${API_BASE}/user/check-status`)
      .flush(
        { error: 'Session expirée ou non autorisée. Veuillez vous reconnecter.' },
        { status: 401, statusText: 'Unauthorized' },
      );
    expect(((await outcome) as ApiFailure).status).toBe(401);
    expect(localStorage.getItem('access_token')).toBeNull();
    expect(localStorage.getItem('user_role')).toBe('vendeur');
    expect(router.navigateByUrl).toHaveBeenCalledWith('/login');
  });

  it('stays silent for a request whose caller asked so, but still hands the failure on', async () => {
    const outcome = firstValueFrom(
      http.get(`${API_BASE}/setup/status`, { context: quietFailures() }),
    ).catch((e: unknown) => e);
    backend
      .expectOne(`${API_BASE}/setup/status`)
      .flush('', { status: 404, statusText: 'Not Found' });
    expect(((await outcome) as ApiFailure).status).toBe(404);
    expect(toasts.error).not.toHaveBeenCalled();
  });
});
