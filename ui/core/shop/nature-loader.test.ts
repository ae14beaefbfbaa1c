import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { firstValueFrom } from 'rxjs';

import { environment } from '../environments/environment';
import { NetworkMonitor } from '../network/network-monitor';
import { FALLBACK_NATURE, type Nature } from './nature';
import { NatureLoader } from './nature-loader.service';

const telephonie: Nature = {
  id: 5,
  name: 'Téléphonie',
  slug: 'telephonie',
  config: { units: ['pièce'], unit_label: 'Pièces' },
};
const address = (id: string | number) => `${environment.apiUrl}/boutiques/${id}`;
const cssVar = (name: string) => document.documentElement.style.getPropertyValue(name);

describe('NatureLoader', () => {
  let online: boolean;
  let backend: HttpTestingController;

  function loader(): NatureLoader {
    return TestBed.inject(NatureLoader);
  }

  beforeEach(() => {
    localStorage.clear();
    document.documentElement.removeAttribute('style');
    online = true;
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(),
        provideHttpClientTesting(),
        { provide: NetworkMonitor, useValue: { isOnline: () => online } },
      ],
    });
    backend = TestBed.inject(HttpTestingController);
  });

  afterEach(() => backend.verify());

  it('loads a shop once, caches it and themes the page (blank accent, nature secondary)', async () => {
    const shared = [
      firstValueFrom(loader().loadNature(3)),
      firstValueFrom(loader().loadNature('3')),
    ];
    backend
      .expectOne(address(3))
      .flush({ id: 3, nom: 'Téléphones Ouaga', couleur_principale: '  ', nature: telephonie });
    expect(await Promise.all(shared)).toEqual([telephonie, telephonie]);

    // In memory now: no second request.
    expect(await firstValueFrom(loader().loadNature(3))).toEqual(telephonie);
    expect(loader().getCurrentBoutique()?.nom).toBe('Téléphones Ouaga');
    expect(JSON.parse(localStorage.getItem('tb_boutique_cache_3')!).nature.slug).toBe('telephonie');
    expect(localStorage.getItem('tb_boutique_accent')).toBe('#6b3afd');
    expect(localStorage.getItem('tb_boutique_secondary')).toBe('#06b6d4');
    expect(cssVar('--tb-accent')).toBe('#6b3afd');
    expect(cssVar('--tb-secondary')).toBe('#06b6d4');
    expect(loader().getUnitLabel()).toBe('Pièces');
    expect(loader().link('produits/list')).toBe('/telephonie/produits/list');
  });

  it('falls back to the cached record when the service fails, without failing its caller', async () => {
    localStorage.setItem(
      'tb_boutique_cache_4',
      JSON.stringify({
        id: 4,
        nom: 'Station',
        couleur_principale: '#ef4444',
        nature: { id: 2, name: 'Carburant', slug: 'carburant' },
      }),
    );
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const nature = firstValueFrom(loader().loadNature(4));
    backend.expectOne(address(4)).flush(null, { status: 500, statusText: 'Server Error' });
    expect((await nature).slug).toBe('carburant');
    expect(warn).toHaveBeenCalled();
    expect(loader().getUnitLabel()).toBe('Litres');
    expect(cssVar('--tb-accent')).toBe('#ef4444');
    warn.mockRestore();
  });

  it('offline, uses the cache without asking, else a stand-in named after the stored shop', async () => {
    online = false;
    localStorage.setItem('boutique_nom', 'Boutique du Marché');
    localStorage.setItem('tb_boutique_cache_8', '{not json');
    expect(await firstValueFrom(loader().loadNature(8))).toEqual(FALLBACK_NATURE);
    expect(loader().getCurrentBoutique()).toMatchObject({ id: '8', nom: 'Boutique du Marché' });

    localStorage.removeItem('boutique_nom');
    expect(await firstValueFrom(loader().loadNature(9))).toEqual(FALLBACK_NATURE);
    expect(loader().getCurrentBoutique()?.nom).toBe('Ma Boutique');
    backend.expectNone(() => true);
  });

  it('matches unprefixed addresses to the default table only when no shop or session is stored', async () => {
    expect(await firstValueFrom(loader().isNatureObservable('default'))).toBe(true);
    expect(await firstValueFrom(loader().isNatureObservable('vetement'))).toBe(false);
    localStorage.setItem('boutique_id', '6');
    expect(await firstValueFrom(loader().isNatureObservable('vetement'))).toBe(false);
    backend.expectNone(() => true);

    localStorage.setItem('access_token', 't');
    const match = firstValueFrom(loader().isNatureObservable('vetement'));
    backend
      .expectOne(address(6))
      .flush({ id: 6, nom: 'Tissus', nature: { id: 3, name: 'Vêtement', slug: 'vetement' } });
    expect(await match).toBe(true);
    expect(await firstValueFrom(loader().isNatureObservable('default'))).toBe(false);
  });

  it.each([
    ['the earlier shop answers last', [3, 4]],
    ['the later shop answers last', [4, 3]],
  ])('keeps the later shop when two loads race and %s', async (_case, order) => {
    const station = {
      id: 3,
      nom: 'Station Nord',
      couleur_principale: '#ef4444',
      nature: { id: 2, name: 'Carburant', slug: 'carburant' },
    };
    const tissus = {
      id: 4,
      nom: 'Tissus du Marché',
      couleur_principale: '#a855f7',
      nature: { id: 3, name: 'Vêtement', slug: 'vetement' },
    };
    const left = firstValueFrom(loader().loadNature(3));
    const current = firstValueFrom(loader().loadNature(4));
    const requests = { 3: backend.expectOne(address(3)), 4: backend.expectOne(address(4)) };
    for (const id of order) requests[id as 3 | 4].flush(id === 3 ? station : tissus);

    // Each caller still gets the nature it asked for...
    expect((await left).slug).toBe('carburant');
    expect((await current).slug).toBe('vetement');
    // ...but only the shop the user is in now fills the memory and the theme.
    expect(loader().getCurrentNature()?.slug).toBe('vetement');
    expect(loader().getCurrentBoutique()?.nom).toBe('Tissus du Marché');
    expect(cssVar('--tb-accent')).toBe('#a855f7');
    // The shop that was left is still cached for later.
    expect(JSON.parse(localStorage.getItem('tb_boutique_cache_3')!).nom).toBe('Station Nord');
  });

  it('ignores a load that answers after the shop was left', async () => {
    const late = firstValueFrom(loader().loadNature(3));
    loader().resetNature();
    backend.expectOne(address(3)).flush({
      id: 3,
      nom: 'Station Nord',
      nature: { id: 2, name: 'Carburant', slug: 'carburant' },
    });
    await late;
    expect(loader().getCurrentNature()).toBeNull();
    expect(localStorage.getItem('tb_boutique_accent')).toBeNull();
  });

  it('applies the stored theme at start and removes it on reset', () => {
    localStorage.setItem('tb_boutique_accent', '#a855f7');
    localStorage.setItem('tb_boutique_secondary', '#10b981');
    const started = loader();
    expect(cssVar('--tb-accent-700')).not.toBe('');
    expect(cssVar('--tb-secondary')).toBe('#10b981');
    started.resetNature();
    expect(cssVar('--tb-accent')).toBe('');
    expect(cssVar('--tb-secondary-soft')).toBe('');
    expect(localStorage.getItem('tb_boutique_accent')).toBeNull();
    expect(started.getCurrentNature()).toBeNull();
    expect(started.getUnitLabel()).toBe('Unité');
  });

  it('replaces a product picture only when it is missing or the "no picture" mark', () => {
    expect(loader().getProductImage('http://127.0.0.1:8001/storage/produits/a.webp')).toBe(
      'http://127.0.0.1:8001/storage/produits/a.webp',
    );
    expect(loader().getProductImage('storage/default.png', 'vetement')).toContain(
      'data:image/svg+xml',
    );
  });
});
