import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { ChangeDetectionStrategy, Component, output } from '@angular/core';
import { TestBed, type ComponentFixture } from '@angular/core/testing';
import { By } from '@angular/platform-browser';
import { provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { BehaviorSubject, of } from 'rxjs';

import { ApiEndpoints } from '../../api/api-endpoints';
import { NetworkMonitor } from '../../network/network-monitor';
import { Synchroniser } from '../../offline/synchroniser.service';
import { AuthService } from '../../session/auth.service';
import type { Nature } from '../../shop/nature';
import { NatureLoader } from '../../shop/nature-loader.service';
import { BACKUP_DIALOG } from '../shell-dialog';
import { SideMenu } from '../side-menu/side-menu';
import { Accueil } from './accueil';

@Component({
  selector: 'app-dialog-stub',
  template:
    '<button type="button" data-test="dialog-close" (click)="closed.emit()">Fermer</button>',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
class DialogStub {
  readonly closed = output<void>();
}

describe('the shell', () => {
  let fixture: ComponentFixture<Accueil>;
  let backend: HttpTestingController;
  const online$ = new BehaviorSubject(true);
  const pending$ = new BehaviorSubject(0);
  const syncing$ = new BehaviorSubject(false);
  const nature$ = new BehaviorSubject<Nature | null>(null);
  const loadDialog = vi.fn(() => Promise.resolve(DialogStub));
  const sync = {
    pendingCount$: pending$,
    syncing$,
    start: vi.fn(),
    syncNow: vi.fn(() => Promise.resolve()),
  };
  const loader = {
    nature$,
    boutique$: new BehaviorSubject(null),
    loadNature: vi.fn(() => of(nature$.value)),
    resetNature: vi.fn(),
  };

  function element(): HTMLElement {
    return fixture.nativeElement as HTMLElement;
  }

  function text(selector: string): string | undefined {
    return element().querySelector(selector)?.textContent?.replace(/\s+/g, ' ').trim();
  }

  async function render(): Promise<void> {
    fixture = TestBed.createComponent(Accueil);
    fixture.detectChanges();
    await fixture.whenStable();
  }

  async function refresh(): Promise<void> {
    fixture.detectChanges();
    await fixture.whenStable();
  }

  beforeEach(async () => {
    localStorage.clear();
    localStorage.setItem('access_token', 'tok');
    localStorage.setItem('user_role', 'vendeur');
    localStorage.setItem('user_id', '9');
    localStorage.setItem('boutique_id', '3');
    localStorage.setItem('boutique_nom', 'Boutique Centrale');
    online$.next(true);
    pending$.next(0);
    syncing$.next(false);
    nature$.next({ id: 2, name: 'Station', slug: 'carburant' });
    await TestBed.configureTestingModule({
      imports: [Accueil],
      providers: [
        provideRouter([]),
        provideHttpClient(),
        provideHttpClientTesting(),
        {
          provide: ToastrService,
          useValue: { error: vi.fn(), success: vi.fn(), warning: vi.fn(), info: vi.fn() },
        },
        { provide: NetworkMonitor, useValue: { online$, isOnline: () => online$.value } },
        { provide: Synchroniser, useValue: sync },
        { provide: NatureLoader, useValue: loader },
        { provide: BACKUP_DIALOG, useValue: loadDialog },
      ],
    }).compileComponents();
    backend = TestBed.inject(HttpTestingController);
  });

  it('shows the role, the user and the shop, and refreshes the permissions from the user read', async () => {
    await render();
    backend
      .expectOne(`${ApiEndpoints.USER}/9`)
      .flush({ name: 'Fatou Sow', email: 'fatou@example.ml', permissions: { can_view_ca: true } });
    await refresh();
    expect(text('[data-test="shop"]')).toBe('Boutique Centrale');
    expect(
      (element().querySelector('[data-test="shop-switcher"]') as HTMLButtonElement).disabled,
    ).toBe(true);
    expect([text('.avatar'), text('.who-name'), text('.who-role')]).toEqual([
      'F',
      'Fatou Sow',
      'Vendeur',
    ]);
    expect(localStorage.getItem('user_permissions')).toBe('{"can_view_ca":true}');
    expect(text('app-side-menu')).toContain('Faire une vente');
    expect(
      element().querySelector(
        'app-side-menu a[href="#/carburant/vente/create"], app-side-menu a[href="/carburant/vente/create"]',
      ),
    ).not.toBeNull();
  });

  it('redraws the menus when the permissions are stored again, as the status gate does on each navigation', async () => {
    localStorage.setItem('user_role', 'gestionnaire');
    localStorage.setItem('user_permissions', '{"can_reappro":false}');
    await render();
    backend.expectOne(`${ApiEndpoints.USER}/9`).flush({ name: 'Awa' });
    (element().querySelector('[data-group="products"]') as HTMLButtonElement).click();
    await refresh();
    expect(text('app-side-menu')).toContain('Liste des produits');
    expect(text('app-side-menu')).not.toContain('Réapprovisionnement');

    TestBed.inject(AuthService).setPermissions({ can_reappro: true });
    await refresh();
    expect(text('app-side-menu')).toContain('Réapprovisionnement');

    TestBed.inject(AuthService).setPermissions({});
    await refresh();
    expect(text('app-side-menu')).not.toContain('Réapprovisionnement');
  });

  it('opens the dialog the app hands in for the backup once, and drops it when it closes', async () => {
    localStorage.setItem('user_role', 'admin');
    await render();
    backend.expectOne(`${ApiEndpoints.USER}/9`).flush({});
    const menu = fixture.debugElement.query(By.directive(SideMenu)).componentInstance as SideMenu;
    menu.openBackup.emit();
    menu.openBackup.emit();
    await refresh();
    expect(element().querySelectorAll('app-dialog-stub').length).toBe(1);

    (element().querySelector('[data-test="dialog-close"]') as HTMLButtonElement).click();
    await refresh();
    expect(element().querySelector('app-dialog-stub')).toBeNull();
    menu.openBackup.emit();
    await refresh();
    expect(element().querySelectorAll('app-dialog-stub').length).toBe(1);
  });

  it('reads the shop name when the current shop has none', async () => {
    localStorage.removeItem('boutique_nom');
    await render();
    backend.expectOne(`${ApiEndpoints.USER}/9`).flush({});
    backend.expectOne(`${ApiEndpoints.BOUTIQUES}/3`).flush({ id: 3, nom: 'Annexe' });
    await refresh();
    expect(localStorage.getItem('boutique_nom')).toBe('Annexe');
    expect(text('[data-test="shop"]')).toBe('Annexe');
  });

  it('detaches and re-docks the side menu, remembering it; collapses it', async () => {
    localStorage.setItem('tb_sidebar_collapsed', 'true');
    await render();
    backend.expectOne(`${ApiEndpoints.USER}/9`).flush({});
    expect(element().querySelector('.shell')?.classList.contains('collapsed')).toBe(true);

    (element().querySelector('.detach') as HTMLButtonElement).click();
    await refresh();
    expect(element().querySelector('app-side-menu')).toBeNull();
    expect(element().querySelector('app-title-bar-menus')).not.toBeNull();
    expect(localStorage.getItem('tb_sidebar_hidden')).toBe('true');

    // The collapse button is the re-dock button now; it shows the side menu again.
    (element().querySelector('[data-test="redock"]') as HTMLButtonElement).click();
    await refresh();
    expect(element().querySelector('app-side-menu')).not.toBeNull();
    expect(localStorage.getItem('tb_sidebar_hidden')).toBe('false');

    (element().querySelector('[data-test="collapse"]') as HTMLButtonElement).click();
    await refresh();
    expect(localStorage.getItem('tb_sidebar_collapsed')).toBe('false');
  });

  it('shows the connection and the queue, and synchronises on demand', async () => {
    await render();
    backend.expectOne(`${ApiEndpoints.USER}/9`).flush({});
    expect(text('[data-test="connection"]')).toBe('En ligne');
    expect(text('[data-test="footer-status"]')).toBe('Système Connecté');
    expect(element().querySelector('[data-test="sync"]')).toBeNull();

    online$.next(false);
    pending$.next(3);
    await refresh();
    expect(text('[data-test="connection"]')).toMatch(/Mode Hors-ligne$/);
    expect(text('[data-test="footer-status"]')).toBe('Système Hors-ligne');
    expect(text('[data-test="sync"]')).toMatch(/3 élément\(s\) à synchroniser$/);
    (element().querySelector('[data-test="sync"]') as HTMLButtonElement).click();
    expect(sync.syncNow).toHaveBeenCalledWith(false);

    online$.next(true);
    syncing$.next(true);
    await refresh();
    expect(element().querySelector('[data-test="connection"]')).toBeNull();
    const button = element().querySelector('[data-test="sync"]') as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(text('[data-test="sync"]')).toMatch(/Synchronisation\.\.\.$/);
  });

  it('toggles the search with Ctrl+K or ⌘K, and any click closes the open menus', async () => {
    await render();
    backend.expectOne(`${ApiEndpoints.USER}/9`).flush({});
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'K', ctrlKey: true }));
    await refresh();
    expect(element().querySelector('app-global-search .search-dialog')).not.toBeNull();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', metaKey: true }));
    await refresh();
    expect(element().querySelector('app-global-search .search-dialog')).toBeNull();

    (element().querySelector('[data-test="profile"]') as HTMLButtonElement).click();
    await refresh();
    expect(text('.profile-panel')).toContain('Déconnexion');
    expect(text('.profile-panel')).not.toContain('Changer de boutique');
    (element().querySelector('.shell-main') as HTMLElement).click();
    await refresh();
    expect(element().querySelector('.profile-panel')).toBeNull();
  });
});
