import { rewriteAddress, type AddressSettings } from './request-address';
import { isApiAddress, sharedHeaders } from './shared-headers';

const hostedPatterns = ['api.tobaro.app/api', 'cloud.tobaro.app/api', 'app.tobaro.app/api'];
const standalone: AddressSettings = {
  standalone: true,
  apiBase: 'http://127.0.0.1:8001/api',
  hostedPatterns,
};
const cloud: AddressSettings = {
  standalone: false,
  apiBase: 'https://api.tobaro.app/api',
  hostedPatterns,
};

describe('rewriteAddress', () => {
  it.each([
    // Relative addresses go under the base, with exactly one slash.
    ['cloud, no leading slash', cloud, 'produits', 'https://api.tobaro.app/api/produits'],
    ['cloud, leading slash', cloud, '/produits', 'https://api.tobaro.app/api/produits'],
    [
      'standalone, no leading slash',
      standalone,
      'ventes/sync-offline',
      'http://127.0.0.1:8001/api/ventes/sync-offline',
    ],
    [
      'standalone, leading slash',
      standalone,
      '/boutiques-reports',
      'http://127.0.0.1:8001/api/boutiques-reports',
    ],
    // Assets belong to the page in both editions.
    ['cloud, assets', cloud, 'assets/icons/wave.png', 'assets/icons/wave.png'],
    ['standalone, assets', standalone, 'assets/fonts/fonts.css', 'assets/fonts/fonts.css'],
    // Hosted addresses move onto the local base in the standalone edition.
    [
      'standalone, hosted with query',
      standalone,
      'https://api.tobaro.app/api/comptabilite/balance?annee=2025',
      'http://127.0.0.1:8001/api/comptabilite/balance?annee=2025',
    ],
    [
      'standalone, second hosted pattern',
      standalone,
      'https://cloud.tobaro.app/api/boutiques/3',
      'http://127.0.0.1:8001/api/boutiques/3',
    ],
    [
      'standalone, third hosted pattern over http',
      standalone,
      'http://app.tobaro.app/api',
      'http://127.0.0.1:8001/api',
    ],
    [
      'standalone, hosted base only once',
      standalone,
      'https://api.tobaro.app/api/x/https://api.tobaro.app/api',
      'http://127.0.0.1:8001/api/x/https://api.tobaro.app/api',
    ],
    [
      'standalone, another host unchanged',
      standalone,
      'https://example.org/api/produits',
      'https://example.org/api/produits',
    ],
    [
      'standalone, hosted host but not /api',
      standalone,
      'https://api.tobaro.app/apix/1',
      'https://api.tobaro.app/apix/1',
    ],
    [
      'standalone, hosted named only in the query',
      standalone,
      'https://wa.me/?u=https://api.tobaro.app/api',
      'https://wa.me/?u=https://api.tobaro.app/api',
    ],
    [
      'standalone, local base unchanged',
      standalone,
      'http://127.0.0.1:8001/api/login',
      'http://127.0.0.1:8001/api/login',
    ],
    // The cloud edition leaves every absolute address alone.
    [
      'cloud, hosted absolute',
      cloud,
      'https://cloud.tobaro.app/api/natures',
      'https://cloud.tobaro.app/api/natures',
    ],
    [
      'cloud, foreign absolute',
      cloud,
      'http://127.0.0.1:8001/api/login',
      'http://127.0.0.1:8001/api/login',
    ],
  ])('%s', (_case, settings, address, expected) => {
    expect(rewriteAddress(address, settings)).toBe(expected);
  });

  it('uses the page-derived base of a service-served standalone page', () => {
    const served = { ...standalone, apiBase: 'http://127.0.0.1:41999/api' };
    expect(rewriteAddress('/login', served)).toBe('http://127.0.0.1:41999/api/login');
    expect(rewriteAddress('https://api.tobaro.app/api/boutiques/2', served)).toBe(
      'http://127.0.0.1:41999/api/boutiques/2',
    );
  });
});

describe('sharedHeaders', () => {
  it.each([
    [
      'nothing stored',
      { token: null, boutiqueId: null, platform: null },
      { Accept: 'application/json' },
    ],
    [
      'token and shop',
      { token: 'abc', boutiqueId: '4', platform: null },
      { Accept: 'application/json', Authorization: 'Bearer abc', 'X-Boutique-Id': '4' },
    ],
    [
      'empty shop id',
      { token: 'abc', boutiqueId: '', platform: null },
      { Accept: 'application/json', Authorization: 'Bearer abc' },
    ],
    [
      '"null" shop id',
      { token: null, boutiqueId: 'null', platform: null },
      { Accept: 'application/json' },
    ],
    [
      '"undefined" shop id',
      { token: null, boutiqueId: 'undefined', platform: null },
      { Accept: 'application/json' },
    ],
    [
      'inside the desktop host',
      { token: null, boutiqueId: '0', platform: 'tobaro-desktop' },
      { Accept: 'application/json', 'X-Boutique-Id': '0', 'X-Platform': 'tobaro-desktop' },
    ],
  ])('%s', (_case, sources, expected) => {
    expect(sharedHeaders(sources)).toEqual(expected);
  });

  it('keeps the token and the shop for our own service only', () => {
    expect(
      sharedHeaders({ token: 'abc', boutiqueId: '4', platform: 'tobaro-desktop' }, false),
    ).toEqual({
      Accept: 'application/json',
      'X-Platform': 'tobaro-desktop',
    });
  });
});

describe('isApiAddress', () => {
  const bases = ['http://127.0.0.1:8001/api', 'https://api.tobaro.app/api'];
  it.each([
    ['http://127.0.0.1:8001/api', true],
    ['http://127.0.0.1:8001/api/login', true],
    ['https://api.tobaro.app/api?x=1', true],
    ['http://127.0.0.1:8001/apix', false],
    ['http://127.0.0.1:80011/api', false],
    ['https://evil.example/api/login', false],
    ['assets/icons/a.png', false],
  ])('%s → %s', (address, expected) => {
    expect(isApiAddress(address, bases)).toBe(expected);
  });
});
