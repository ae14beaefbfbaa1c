import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { firstValueFrom } from 'rxjs';

import { ApiEndpoints } from '../api/api-endpoints';
import { NetworkMonitor } from '../network/network-monitor';
import { ShopDirectory } from './shop-directory.service';

describe('ShopDirectory', () => {
  let online: boolean;
  let backend: HttpTestingController;
  let directory: ShopDirectory;

  beforeEach(() => {
    localStorage.clear();
    online = true;
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(),
        provideHttpClientTesting(),
        { provide: NetworkMonitor, useValue: { isOnline: () => online } },
      ],
    });
    backend = TestBed.inject(HttpTestingController);
    directory = TestBed.inject(ShopDirectory);
  });

  afterEach(() => backend.verify());

  it('caches the list and every shop of a `{data}` answer', async () => {
    const shops = [
      { id: 1, nom: 'Centrale' },
      { id: 2, nom: 'Annexe' },
    ];
    const loaded = firstValueFrom(directory.loadShops());
    backend.expectOne(ApiEndpoints.BOUTIQUES).flush({ data: shops });
    expect(await loaded).toEqual(shops);
    expect(JSON.parse(localStorage.getItem('tb_boutiques_list_cache')!)).toEqual(shops);
    expect(JSON.parse(localStorage.getItem('tb_boutique_cache_2')!)).toEqual(shops[1]);
  });

  it('keeps the previous cache when the service answers an empty list', async () => {
    localStorage.setItem('tb_boutiques_list_cache', JSON.stringify([{ id: 1, nom: 'Centrale' }]));
    const loaded = firstValueFrom(directory.loadShops());
    backend.expectOne(ApiEndpoints.BOUTIQUES).flush([]);
    expect(await loaded).toEqual([]);
    expect(localStorage.getItem('tb_boutiques_list_cache')).toContain('Centrale');
  });

  it('answers from the cache on failure and offline, an unreadable cache being empty', async () => {
    localStorage.setItem('tb_boutiques_list_cache', JSON.stringify([{ id: 1, nom: 'Centrale' }]));
    const failed = firstValueFrom(directory.loadShops());
    backend.expectOne(ApiEndpoints.BOUTIQUES).error(new ProgressEvent('error'), { status: 0 });
    expect(await failed).toEqual([{ id: 1, nom: 'Centrale' }]);

    online = false;
    expect(await firstValueFrom(directory.loadShops())).toEqual([{ id: 1, nom: 'Centrale' }]);
    localStorage.setItem('tb_boutiques_list_cache', 'garbage');
    expect(await firstValueFrom(directory.loadShops())).toEqual([]);
    backend.expectNone(ApiEndpoints.BOUTIQUES);
  });
});
