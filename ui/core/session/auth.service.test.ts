import { provideHttpClient } from '@angular/common/http';
import {
  HttpTestingController,
  provideHttpClientTesting,
  type TestRequest,
} from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import { ToastrService } from 'ngx-toastr';

import { ApiEndpoints } from '../api/api-endpoints';
import { DataService } from '../data/data.service';
import { AuthService } from './auth.service';

describe('AuthService.login', () => {
  let auth: AuthService;
  let backend: HttpTestingController;
  const toasts = { error: vi.fn(), success: vi.fn(), warning: vi.fn() };
  const router = { navigateByUrl: vi.fn(() => Promise.resolve(true)) };

  beforeEach(() => {
    localStorage.clear();
    Object.values(toasts).forEach((toast) => toast.mockClear());
    router.navigateByUrl.mockClear();
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(),
        provideHttpClientTesting(),
        { provide: ToastrService, useValue: toasts },
        { provide: Router, useValue: router },
      ],
    });
    auth = TestBed.inject(AuthService);
    backend = TestBed.inject(HttpTestingController);
  });

  afterEach(() => {
    backend.verify();
    vi.useRealTimers();
  });

  async function answer(body: object | null, status = 200): Promise<boolean> {
    const done = auth.login('  patron@boutique.ml ', 'secret');
    const call = backend.expectOne(ApiEndpoints.LOGIN);
    expect(call.request.body).toEqual({ email: 'patron@boutique.ml', password: 'secret' });
    call.flush(body, { status, statusText: status === 200 ? 'OK' : 'Refused' });
    return done;
  }

  it('sends the owner to the shop selection even when the answer names a shop', async () => {
    expect(
      await answer({
        access_token: 'tok',
        user: { id: 1, role: 'admin' },
        permissions: { can_reappro: true },
        boutique_id: 4,
      }),
    ).toBe(true);
    expect(router.navigateByUrl).toHaveBeenCalledWith('/admin/select-boutique');
    expect(localStorage.getItem('access_token')).toBe('tok');
    expect(localStorage.getItem('user_id')).toBe('1');
    expect(localStorage.getItem('boutique_id')).toBe('4');
    expect(toasts.success).toHaveBeenCalledWith(
      'Connexion réussie.',
      'Bienvenue',
      expect.objectContaining({ timeOut: 2000 }),
    );
  });

  it('sends every other role to the start address, with the permissions of `user` and no shop as ""', async () => {
    localStorage.setItem('boutique_nom', 'Ancienne boutique');
    await answer({
      access_token: 'tok',
      user: { id: 7, role: 'admin1', permissions: { can_view_ca: true } },
    });
    expect(router.navigateByUrl).toHaveBeenCalledWith('/');
    expect(localStorage.getItem('user_role')).toBe('admin1');
    expect(JSON.parse(localStorage.getItem('user_permissions')!)).toEqual({ can_view_ca: true });
    expect(localStorage.getItem('boutique_id')).toBe('');
    expect(localStorage.getItem('boutique_nom')).toBeNull();
    expect(TestBed.inject(DataService).getCurrentBoutique()).toEqual({ id: null, nom: null });
  });

  it.each([
    ['the body message', { message: 'M', error: 'E' }, 'M'],
    ['the body error', { error: 'E' }, 'E'],
    ['our text without a body', null, 'Information Invalide : Veuillez réessayer !'],
  ])('reports a refusal with %s', async (_case, body, text) => {
    expect(await answer(body, 401)).toBe(false);
    expect(toasts.error).toHaveBeenCalledWith(
      text,
      'Erreur',
      expect.objectContaining({ timeOut: 3000, positionClass: 'toast-top-center' }),
    );
    expect(localStorage.getItem('access_token')).toBeNull();
    expect(router.navigateByUrl).not.toHaveBeenCalled();
  });

  it('treats an answer without a token as a refusal', async () => {
    expect(await answer({ user: { id: 1, role: 'admin' } })).toBe(false);
    expect(toasts.error.mock.calls[0][0]).toBe('Information Invalide : Veuillez réessayer !');
  });

  it('gives up after ten seconds', async () => {
    vi.useFakeTimers();
    const done = auth.login('a@b.c', 'x');
    const call = backend.expectOne(ApiEndpoints.LOGIN);
    await vi.advanceTimersByTimeAsync(10_001);
    expect(await done).toBe(false);
    expect(call.cancelled).toBe(true);
    expect(toasts.error.mock.calls[0][0]).toBe('Information Invalide : Veuillez réessayer !');
  });

  it.each([
    ['   ', 'x', 'Veuillez renseigner votre adresse email.', 'Email Requis'],
    ['a@b.c', '', 'Veuillez renseigner votre mot de passe.', 'Mot de Passe Requis'],
  ])('asks for what is missing before calling (%j, %j)', async (email, password, text, title) => {
    expect(await auth.login(email, password)).toBe(false);
    expect(toasts.warning).toHaveBeenCalledWith(
      text,
      title,
      expect.objectContaining({ timeOut: 3000 }),
    );
    backend.expectNone(ApiEndpoints.LOGIN);
  });
});

describe('AuthService.signOut', () => {
  let auth: AuthService;
  let backend: HttpTestingController;
  const toasts = { error: vi.fn(), success: vi.fn(), warning: vi.fn() };
  const router = { navigateByUrl: vi.fn(() => Promise.resolve(true)) };

  beforeEach(() => {
    localStorage.clear();
    localStorage.setItem('access_token', 'tok-42');
    localStorage.setItem('boutique_id', '3');
    toasts.error.mockClear();
    router.navigateByUrl.mockClear();
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(),
        provideHttpClientTesting(),
        { provide: ToastrService, useValue: toasts },
        { provide: Router, useValue: router },
      ],
    });
    auth = TestBed.inject(AuthService);
    backend = TestBed.inject(HttpTestingController);
  });

  afterEach(() => {
    backend.verify();
    vi.useRealTimers();
  });

  function expectSignedOut(): void {
    expect(localStorage.getItem('access_token')).toBeNull();
    expect(localStorage.getItem('boutique_id')).toBeNull();
    expect(router.navigateByUrl).toHaveBeenCalledWith('/login');
    expect(toasts.error).toHaveBeenCalledWith(
      'Vous êtes déconnecté.',
      'Déconnexion',
      expect.anything(),
    );
  }

  it.each([
    [
      'the service revokes the token',
      (call: TestRequest) => call.flush({}, { status: 200, statusText: 'OK' }),
    ],
    [
      'the service refuses',
      (call: TestRequest) => call.flush({ message: 'x' }, { status: 500, statusText: 'Error' }),
    ],
    [
      'no answer comes',
      (call: TestRequest) => call.error(new ProgressEvent('error'), { status: 0 }),
    ],
  ])(
    'asks the service to revoke the token while it is still stored, then forgets it: %s',
    async (_case, outcome) => {
      const done = auth.signOut();
      const call = backend.expectOne(ApiEndpoints.LOGOUT);
      expect(call.request.method).toBe('POST');
      // The request filter reads the token from storage when the request leaves.
      expect(localStorage.getItem('access_token')).toBe('tok-42');
      expect(router.navigateByUrl).not.toHaveBeenCalled();
      outcome(call);
      await done;
      expectSignedOut();
    },
  );

  it('does not wait more than three seconds for the service', async () => {
    vi.useFakeTimers();
    const done = auth.signOut();
    const call = backend.expectOne(ApiEndpoints.LOGOUT);
    await vi.advanceTimersByTimeAsync(3_001);
    await done;
    expect(call.cancelled).toBe(true);
    expectSignedOut();
  });

  it('calls nothing when no token is stored', async () => {
    localStorage.removeItem('access_token');
    await auth.signOut();
    backend.expectNone(ApiEndpoints.LOGOUT);
    expectSignedOut();
  });
});
