import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { Component } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { Router, RouterOutlet, provideRouter } from '@angular/router';
import { RouterTestingHarness } from '@angular/router/testing';
import { ToastrService } from 'ngx-toastr';
import { of } from 'rxjs';

import { ApiEndpoints } from '../../api/api-endpoints';
import { NetworkMonitor } from '../../network/network-monitor';
import { FALLBACK_NATURE } from '../../shop/nature';
import { NatureLoader } from '../../shop/nature-loader.service';
import { GateTexts } from './gate-decisions';
import { natureGate, permissionStatusGate, sessionRoleGate } from './gates';

@Component({ selector: 'app-outlet-stub', imports: [RouterOutlet], template: '<router-outlet />' })
class OutletStub {}

@Component({ selector: 'app-screen-stub', template: '' })
class ScreenStub {}

const HOME = ['admin', 'gestionnaire', 'vendeur', 'comptable'];

describe('route gates on the router', () => {
  let online: boolean;
  let harness: RouterTestingHarness;
  let backend: HttpTestingController;
  const toasts = { error: vi.fn(), success: vi.fn(), warning: vi.fn() };
  const loadNature = vi.fn(() => of(FALLBACK_NATURE));

  const url = () => TestBed.inject(Router).url;
  const errorTexts = () => toasts.error.mock.calls.map((call) => call[0]);
  function signIn(role: string, shop: string | null, permissions: object = {}): void {
    localStorage.setItem('access_token', 'tok');
    localStorage.setItem('user_role', role);
    localStorage.setItem('user_permissions', JSON.stringify(permissions));
    if (shop !== null) localStorage.setItem('boutique_id', shop);
  }
  /** Navigates and answers every status check (redirects included) the way the service would. */
  async function enter(
    target: string,
    status: object | null = { is_active: true, boutique_active: true },
  ) {
    let settled = false;
    const navigation = harness.navigateByUrl(target).then(
      () => (settled = true),
      () => (settled = true),
    );
    let answered = 0;
    for (let round = 0; round < 20 && !settled; round++) {
      await new Promise((done) => setTimeout(done));
      for (const call of backend.match(ApiEndpoints.CHECK_USER_STATUS)) {
        if (call.cancelled) continue;
        answered += 1;
        if (status) call.flush(status);
        else call.flush(null, { status: 500, statusText: 'Server Error' });
      }
    }
    await navigation;
    await harness.fixture.whenStable();
    return answered;
  }

  beforeEach(async () => {
    localStorage.clear();
    online = true;
    Object.values(toasts).forEach((toast) => toast.mockClear());
    loadNature.mockClear();
    TestBed.configureTestingModule({
      providers: [
        provideRouter([
          { path: 'login', component: ScreenStub },
          {
            path: 'admin/select-boutique',
            component: ScreenStub,
            canActivate: [sessionRoleGate],
            data: { roles: ['admin', 'admin1'] },
          },
          {
            path: '',
            component: OutletStub,
            canActivate: [sessionRoleGate, permissionStatusGate, natureGate],
            runGuardsAndResolvers: 'always',
            children: [
              { path: 'accueil', component: ScreenStub, data: { roles: HOME } },
              {
                path: 'users/list',
                component: ScreenStub,
                data: { roles: ['admin', 'gestionnaire'] },
              },
              {
                path: 'comptabilite/compta-ca',
                component: ScreenStub,
                data: { roles: ['admin', 'admin1', 'comptable'], permission: 'can_view_ca' },
              },
            ],
          },
        ]),
        provideHttpClient(),
        provideHttpClientTesting(),
        { provide: ToastrService, useValue: toasts },
        { provide: NetworkMonitor, useValue: { isOnline: () => online } },
        { provide: NatureLoader, useValue: { loadNature } },
      ],
    });
    backend = TestBed.inject(HttpTestingController);
    harness = await RouterTestingHarness.create();
  });

  afterEach(() => backend.verify());

  it('sends a visitor without a token to the login screen with both token messages', async () => {
    await enter('/accueil');
    expect(url()).toBe('/login');
    expect(errorTexts()).toEqual([GateTexts.sessionExpired, GateTexts.signInFirst]);
    expect(loadNature).not.toHaveBeenCalled();
  });

  it('keeps a seller where they were when a screen refuses their role', async () => {
    signIn('vendeur', '3');
    expect(await enter('/accueil')).toBe(1);
    expect(url()).toBe('/accueil');
    expect(loadNature).toHaveBeenCalledWith('3');
    await enter('/users/list');
    expect(url()).toBe('/accueil');
    expect(errorTexts()[0]).toBe(GateTexts.roleTooLow);
  });

  it('lets an accountant whose permissions lack can_view_ca open the turnover, but not one refused it', async () => {
    signIn('comptable', '3');
    await enter('/comptabilite/compta-ca');
    expect(url()).toBe('/comptabilite/compta-ca');

    await harness.navigateByUrl('/login');
    localStorage.setItem('user_permissions', JSON.stringify({ can_view_ca: false }));
    await enter('/comptabilite/compta-ca');
    expect(url()).toBe('/accueil');
    expect(errorTexts()).toContain(GateTexts.permissionMissing);
  });

  it('sends an administrator without a shop to the selection', async () => {
    signIn('admin1', '');
    await enter('/accueil');
    expect(url()).toBe('/admin/select-boutique');
    expect(errorTexts()).toEqual([]);
  });

  it('logs out a disabled account, even when its shop is blocked too', async () => {
    signIn('gestionnaire', '3');
    await enter('/accueil', { is_active: false, boutique_active: false });
    expect(url()).toBe('/login');
    expect(localStorage.getItem('access_token')).toBeNull();
    expect(toasts.error).toHaveBeenCalledWith(
      "Votre compte a été désactivé. Veuillez contacter l'administrateur.",
      'Compte Désactivé',
      expect.objectContaining({ timeOut: 5000 }),
    );
  });

  it('logs out when the shop is blocked', async () => {
    signIn('vendeur', '3');
    await enter('/accueil', { is_active: true, boutique_active: false });
    expect(url()).toBe('/login');
    expect(toasts.error.mock.calls[0][1]).toBe('Boutique Bloquée');
  });

  it('stores the permissions the status check carries', async () => {
    signIn('vendeur', '3', { can_reappro: false });
    await enter('/accueil', {
      is_active: true,
      boutique_active: true,
      permissions: { can_reappro: true },
    });
    expect(JSON.parse(localStorage.getItem('user_permissions')!)).toEqual({ can_reappro: true });
  });

  it('never locks a user out when the check fails, and does not ask offline', async () => {
    signIn('vendeur', '3');
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await enter('/accueil', null);
    expect(url()).toBe('/accueil');
    warn.mockRestore();

    online = false;
    await harness.navigateByUrl('/login');
    expect(await enter('/accueil')).toBe(0);
    expect(url()).toBe('/accueil');
  });

  it('sends a seller without a shop towards the selection, which refuses them', async () => {
    signIn('vendeur', '');
    await harness.navigateByUrl('/login');
    await enter('/');
    expect(url()).toBe('/login');
    expect(errorTexts()).toEqual([GateTexts.roleTooLow]);
  });
});
