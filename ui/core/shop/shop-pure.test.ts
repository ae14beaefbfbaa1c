import { parseHexColour, shade, themeVariables, THEME_VARIABLES } from './boutique-theme';
import { boutiqueRecordFrom, cachedBoutiqueRecord } from './boutique-record';
import { defaultProductImage, productImage } from './default-product-image';
import { FALLBACK_NATURE, type Nature } from './nature';
import { natureLink, saleLink } from './nature-link';
import { naturePalette } from './nature-palettes';
import { natureUnits, unitLabel } from './unit-label';

const nature = (slug: string, config?: Nature['config']): Nature => ({ id: 9, name: slug, slug, config });

describe('natureLink', () => {
  it.each([
    ['produits/list', null, '/produits/list'],
    ['/produits/list', undefined, '/produits/list'],
    ['produits/list', 'default', '/produits/list'],
    ['produits/list', 'carburant', '/carburant/produits/list'],
    ['/profils', 'vetement', '/vetement/profils'],
    ['carburant/gestion-pompes', 'carburant', '/carburant/gestion-pompes'],
    ['/carburant/gestion-pompes', 'carburant', '/carburant/gestion-pompes'],
    ['gestion-pompes', 'carburant', '/carburant/gestion-pompes'],
    ['produits/list', 'boulangerie', '/boulangerie/produits/list'],
  ])('%s with %s → %s', (path, slug, expected) => {
    expect(natureLink(path, slug)).toBe(expected);
  });

  it('builds the sale link from the same rule', () => {
    expect(saleLink('telephonie')).toBe('/telephonie/vente/create');
    expect(saleLink('default')).toBe('/vente/create');
  });
});

describe('unitLabel and natureUnits', () => {
  it.each([
    ['no nature', null, 'Unité'],
    ['fuel whatever its label says', nature('carburant', { unit_label: 'Unités' }), 'Litres'],
    ['clothing whatever its label says', nature('vetement', { unit_label: 'Pièces' }), 'Mètres'],
    ['own label', nature('librairie', { unit_label: 'Livres' }), 'Livres'],
    ['no label', nature('quincaillerie', {}), 'Unités'],
    ['no config', nature('accessoire'), 'Unités'],
    ['fallback nature', FALLBACK_NATURE, 'Unités'],
  ])('%s → %s', (_case, n, expected) => {
    expect(unitLabel(n)).toBe(expected);
  });

  it.each([
    [null, ['unité']],
    [nature('alimentation', { units: ['kg', 'sac'] }), ['kg', 'sac']],
    [nature('alimentation', { units: [] }), ['unité']],
  ])('units of %j', (n, expected) => {
    expect(natureUnits(n)).toEqual(expected);
  });
});

describe('theme', () => {
  it.each([
    ['#6b3afd', { r: 107, g: 58, b: 253 }],
    ['#FFF', { r: 255, g: 255, b: 255 }],
    [' #0a0B0c ', { r: 10, g: 11, b: 12 }],
    ['6b3afd', null],
    ['#6b3af', null],
    ['rgb(1,2,3)', null],
    ['', null],
    [null, null],
  ])('reads %j', (text, expected) => {
    expect(parseHexColour(text)).toEqual(expected);
  });

  it.each([
    // 107*0.85=90.95→91, 58*0.85=49.3→49, 253*0.85=215.05→215
    [-15, '#5b31d7'],
    // 107*0.72=77.04, 58*0.72=41.76, 253*0.72=182.16
    [-28, '#4d2ab6'],
    [-42, '#3e2293'],
    [-55, '#301a72'],
    // 107+148*0.35=158.8→159, 58+197*0.35=126.95→127, 253+2*0.35=253.7→254
    [35, '#9f7ffe'],
    [0, '#6b3afd'],
  ])('shade %i%% of the default accent', (percent, expected) => {
    expect(shade(parseHexColour('#6b3afd')!, percent)).toBe(expected);
  });

  it('derives the accent scale and tints, and the secondary soft tint', () => {
    const vars = themeVariables('#6b3afd', '#06b6d4');
    expect(vars).toMatchObject({
      '--tb-accent': '#6b3afd',
      '--tb-accent-500': '#6b3afd',
      '--tb-accent-hover': '#5b31d7',
      '--tb-accent-600': '#5b31d7',
      '--tb-accent-700': '#4d2ab6',
      '--tb-accent-800': '#3e2293',
      '--tb-accent-900': '#301a72',
      '--tb-accent-400': '#9f7ffe',
      '--tb-accent-50': 'rgba(107, 58, 253, 0.08)',
      '--tb-accent-100': 'rgba(107, 58, 253, 0.16)',
      '--tb-accent-200': 'rgba(107, 58, 253, 0.25)',
      '--tb-accent-300': 'rgba(107, 58, 253, 0.4)',
      '--tb-accent-soft': 'rgba(107, 58, 253, 0.12)',
      '--tb-accent-ring': 'rgba(107, 58, 253, 0.3)',
      '--tb-secondary': '#06b6d4',
      '--tb-secondary-soft': 'rgba(6, 182, 212, 0.12)',
    });
    expect(Object.keys(vars).sort()).toEqual([...THEME_VARIABLES].sort());
  });

  it('expands a three-digit accent', () => {
    expect(themeVariables('#f00', '')['--tb-accent-700']).toBe('#b80000');
  });

  it('sets no accent variable for an unreadable accent, and no secondary one for an unreadable secondary', () => {
    expect(themeVariables('rouge', '#10b981')).toEqual({ '--tb-secondary': '#10b981', '--tb-secondary-soft': 'rgba(16, 185, 129, 0.12)' });
    expect(Object.keys(themeVariables('#6b3afd', 'vert')).some((k) => k.startsWith('--tb-secondary'))).toBe(false);
  });
});

describe('palettes and pictures', () => {
  it.each([
    ['quincaillerie', '#f97316'],
    ['vetement', '#a855f7'],
    ['alimentation', '#f59e0b'],
    ['telephonie', '#06b6d4'],
    ['carburant', '#ef4444'],
    ['librairie', '#7f4bfe'],
    ['accessoire', '#8b5cf6'],
    ['default', '#8b5cf6'],
    [null, '#8b5cf6'],
  ])('accentPeek of %s is %s', (slug, colour) => {
    expect(naturePalette(slug).accentPeek).toBe(colour);
  });

  it('draws the default picture in the palette of the nature', () => {
    const picture = decodeURIComponent(defaultProductImage(naturePalette('carburant')));
    expect(picture.startsWith('data:image/svg+xml;charset=utf-8,<svg')).toBe(true);
    expect(picture).toContain('#ef4444');
    expect(picture).not.toContain('#a855f7');
  });

  it.each([
    ['http://127.0.0.1:8001/storage/produits/a.webp', 'http://127.0.0.1:8001/storage/produits/a.webp'],
    ['http://127.0.0.1:8001/storage/produits/default.png', 'generated'],
    ['   ', 'generated'],
    [null, 'generated'],
  ])('picture for %j', (path, expected) => {
    expect(productImage(path, () => 'generated')).toBe(expected);
  });
});

describe('shop records', () => {
  it('reads the shop at the top level with its nature', () => {
    const record = boutiqueRecordFrom(
      { id: 3, nom: 'Station Ouaga', couleur_principale: '#ef4444', adresse: 'ignored', nature: nature('carburant') },
      '3',
    );
    expect(record).toEqual({ id: 3, nom: 'Station Ouaga', couleur_principale: '#ef4444', nature: nature('carburant') });
  });

  it('accepts the nature inside `boutique` and falls back otherwise', () => {
    expect(boutiqueRecordFrom({ boutique: { id: 4, nom: 'B', nature: nature('vetement') } }, 4).nature.slug).toBe('vetement');
    expect(boutiqueRecordFrom({ id: 5, nom: 'C', nature: null }, 5).nature).toEqual(FALLBACK_NATURE);
    expect(boutiqueRecordFrom('not an object', 6)).toEqual({ id: 6, nom: '', nature: FALLBACK_NATURE });
  });

  it('treats an unreadable cache entry as absent', () => {
    expect(cachedBoutiqueRecord(null)).toBeNull();
    expect(cachedBoutiqueRecord([1, 2])).toBeNull();
    expect(cachedBoutiqueRecord({ nom: 'sans id' })).toBeNull();
    expect(cachedBoutiqueRecord({ id: 2, nom: 'B' })?.nature).toEqual(FALLBACK_NATURE);
  });
});
