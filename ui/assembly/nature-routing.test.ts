import { Component } from '@angular/core';
import { provideHttpClient } from '@angular/common/http';
import { provideHttpClientTesting } from '@angular/common/http/testing';
import { provideToastr } from 'ngx-toastr';
import { TestBed } from '@angular/core/testing';
import { CanActivateFn, Router, RouterOutlet, provideRouter, type Routes } from '@angular/router';
import { RouterTestingHarness } from '@angular/router/testing';
import { of } from 'rxjs';

import { declaredAccess } from '../core/session/gates/declared-access';
import type { DeclaredAccess } from '../core/session/gates/gate-decisions';
import { NATURE_SLUGS } from '../core/shop/nature';
import { NatureLoader } from '../core/shop/nature-loader.service';
import { defaultRoutes } from './default-routes';
import { natureRoutes, shellRoutes } from './nature-routes';

@Component({ selector: 'app-shell-stub', imports: [RouterOutlet], template: '<router-outlet />' })
class ShellStub {}

@Component({ selector: 'app-error-stub', template: '<p data-screen="error"></p>' })
class ErrorStub {}

describe('nature routing inside the shell', () => {
  let nature: string;
  let seen: DeclaredAccess | null;
  /** Whether the shell lets the navigation through to load its screen. */
  let admit: boolean;
  const probe: CanActivateFn = (_route, state) => {
    seen = declaredAccess(state);
    return admit;
  };

  async function open(url: string): Promise<{ screen: string | null; url: string }> {
    const harness = await RouterTestingHarness.create();
    await harness.navigateByUrl(url);
    const element = harness.routeNativeElement?.querySelector('[data-screen]');
    return {
      screen: element?.getAttribute('data-screen') ?? null,
      url: TestBed.inject(Router).url,
    };
  }

  beforeEach(() => {
    nature = 'default';
    seen = null;
    admit = true;
    TestBed.configureTestingModule({
      providers: [
        // The real screens load behind these addresses; they need what the app provides.
        provideHttpClient(),
        provideHttpClientTesting(),
        provideToastr(),
        provideRouter([
          {
            path: '',
            component: ShellStub,
            canActivate: [probe],
            runGuardsAndResolvers: 'always',
            children: shellRoutes(),
          },
          { path: 'error', component: ErrorStub },
          { path: '**', redirectTo: 'error' },
        ]),
        {
          provide: NatureLoader,
          useFactory: () =>
            ({
              isNatureObservable: (slug: string) => of(slug === nature),
              getCurrentNature: () => null,
              getUnitLabel: () => 'Unités',
              getProductImage: () => '',
              getDefaultProductImage: () => '',
              nature$: of(null),
            }) as unknown as NatureLoader,
        },
      ],
    });
  });

  it.each([
    // Unprefixed addresses follow the current shop's nature...
    ['default', '/', 'app-dashboard'],
    ['default', '/produits/list', 'app-prod-list'],
    ['vetement', '/', 'app-vetement-dashboard'],
    ['vetement', '/accueil', 'app-vetement-dashboard'],
    ['vetement', '/produits/list', 'app-vetement-prod-list'],
    ['carburant', '/produits/edit/4', 'app-carburant-prod-create'],
    ['telephonie', '/vente/create', 'app-telephonie-vente-create'],
    ['librairie', '/vente/create', 'app-vente-create'],
    ['alimentation', '/alertes-expiration', 'app-alertes-expiration'],
    ['quincaillerie', '/produits/detail/12', 'app-prod-detail'],
    ['accessoire', '/produits/list', 'app-prod-list'],
    // ...and fall through to the default table for what the nature does not redefine.
    ['vetement', '/produits/transferts', 'app-transfert-list'],
    ['carburant', '/boutiques/initialization', 'app-shop-manager-create'],
    ['vetement', '/clients/facture/8', 'app-prod-facture'],
    // Prefixed addresses serve their nature whatever the shop's nature.
    ['default', '/carburant/gestion-pompes', 'app-gestion-pompes'],
    ['vetement', '/vetement/produits/transferts', 'app-transfert-list'],
    ['vetement', '/carburant/produits/list', 'app-carburant-prod-list'],
    ['default', '/vetement', 'app-vetement-dashboard'],
    ['default', '/vetement/vente/historique', 'app-historique'],
    ['default', '/vetement/bordereau/3', 'app-credit-detail'],
    // A nature's own route exists only under that nature.
    ['default', '/gestion-pompes', 'error'],
    ['vetement', '/alertes-expiration', 'error'],
    ['default', '/boulangerie/produits/list', 'error'],
    ['default', '/nulle-part', 'error'],
  ])('shop %s, %s opens %s', async (current, url, screen) => {
    nature = current;
    expect((await open(url)).screen).toBe(screen);
  });

  it.each([
    ['default', '/ventes', '/ventes/historique', 'app-historique'],
    ['default', '/vente/historique', '/ventes/historique', 'app-historique'],
    ['default', '/proforma', '/ventes/proformas', 'app-proforma-list'],
    ['default', '/bordereaux', '/ventes/bordereaux', 'app-bordereau-list'],
    ['default', '/credits', '/credits/list', 'app-credit-list'],
    ['default', '/caisse', '/caisse/cloture', 'app-caisse-cloture'],
    ['default', '/expenses', '/expenses/dashboard', 'app-expense-dashboard'],
    ['vetement', '/vetement/ventes', '/vetement/ventes/historique', 'app-historique'],
    ['carburant', '/carburant/expenses', '/carburant/expenses/dashboard', 'app-expense-dashboard'],
  ])('shop %s, %s redirects to %s', async (current, url, target, screen) => {
    nature = current;
    expect(await open(url)).toEqual({ screen, url: target });
  });

  it.each([
    [
      'default',
      '/produits/reappro',
      {
        roles: ['admin', 'admin1', 'gestionnaire', 'comptable', 'vendeur'],
        permission: 'can_reappro',
      },
    ],
    ['default', '/users/list', { roles: ['admin', 'gestionnaire'], permission: undefined }],
    ['default', '/credits/detail/4', { roles: undefined, permission: undefined }],
    // Nature entries let in whom their default twin lets in.
    [
      'vetement',
      '/produits/reappro',
      {
        roles: ['admin', 'admin1', 'gestionnaire', 'comptable', 'vendeur'],
        permission: 'can_reappro',
      },
    ],
    ['vetement', '/vetement/users/new', { roles: ['admin'], permission: undefined }],
    ['quincaillerie', '/quincaillerie/users/new', { roles: ['admin'], permission: undefined }],
    [
      'carburant',
      '/produits/edit/4',
      { roles: ['admin', 'admin1', 'gestionnaire'], permission: undefined },
    ],
    ['vetement', '/vetement/credits/list', { roles: undefined, permission: undefined }],
    // Reached through a nature table but served by its default part: the default declarations hold.
    ['vetement', '/boutiques', { roles: ['admin'], permission: undefined }],
  ])('shop %s, %s declares %j', async (current, url, access) => {
    nature = current;
    await open(url);
    expect(seen).toEqual(access);
  });

  it('runs the shell gates again on every navigation between its screens', async () => {
    const harness = await RouterTestingHarness.create();
    await harness.navigateByUrl('/produits/list');
    seen = null;
    await harness.navigateByUrl('/users/list');
    expect(seen).toEqual({ roles: ['admin', 'gestionnaire'], permission: undefined });
  });

  describe('every nature entry is gated like its default twin', () => {
    /** Nature addresses whose twin has another address in the default table. */
    const twinOf: Record<string, string> = {
      'produits/create': 'produits/new',
      'produits/edit/4': 'produits/new/4',
      historique: 'ventes/historique',
      'vente/historique': 'ventes/historique',
      'vente/proformas': 'ventes/proformas',
      'vente/bordereaux': 'ventes/bordereaux',
      proformas: 'ventes/proformas',
      bordereaux: 'ventes/bordereaux',
      'historique-ventes': 'ventes/historique',
      // Read-only views of the catalogue.
      'gestion-pompes': 'produits/list',
      'alertes-expiration': 'produits/list',
    };

    /** The screen addresses a nature table adds before the default table, parameters filled in. */
    function ownAddresses(routes: Routes, parent = ''): string[] {
      return routes.flatMap((r) => {
        const path = parent + (r.path ?? '');
        if (r.children) return ownAddresses(r.children, path === '' ? '' : `${path}/`);
        return r.redirectTo === undefined ? [path.replace(':id', '4').replace(':desc', '12')] : [];
      });
    }

    async function declared(url: string): Promise<DeclaredAccess | null> {
      seen = null;
      await TestBed.inject(Router).navigateByUrl(url);
      return seen;
    }

    it.each(NATURE_SLUGS.map((slug) => [slug]))('%s', async (slug) => {
      admit = false; // the declarations are all this needs: no screen is loaded
      const own = natureRoutes(slug).slice(0, -defaultRoutes.length);
      const addresses = ownAddresses(own);
      expect(addresses.length).toBeGreaterThan(40);
      const mismatches: string[] = [];
      for (const address of addresses) {
        const twin = await declared(`/${twinOf[address] ?? address}`);
        const mine = await declared(address === '' ? `/${slug}` : `/${slug}/${address}`);
        if (twin === null || JSON.stringify(mine) !== JSON.stringify(twin)) {
          mismatches.push(`${address}: ${JSON.stringify(mine)} ≠ ${JSON.stringify(twin)}`);
        }
      }
      expect(mismatches).toEqual([]);
    });
  });
});
