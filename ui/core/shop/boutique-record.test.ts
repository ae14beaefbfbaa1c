import { boutiqueRecordFrom, cachedBoutiqueRecord } from './boutique-record';
import { FALLBACK_NATURE, type Nature } from './nature';

const nature = (slug: string, config?: Nature['config']): Nature => ({
  id: 9,
  name: slug,
  slug,
  config,
});

describe('shop records', () => {
  it('reads the shop at the top level with its nature', () => {
    const record = boutiqueRecordFrom(
      {
        id: 3,
        nom: 'Station Ouaga',
        couleur_principale: '#ef4444',
        adresse: 'ignored',
        nature: nature('carburant'),
      },
      '3',
    );
    expect(record).toEqual({
      id: 3,
      nom: 'Station Ouaga',
      couleur_principale: '#ef4444',
      nature: nature('carburant'),
    });
  });

  it('accepts the nature inside `boutique` and falls back otherwise', () => {
    expect(
      boutiqueRecordFrom({ boutique: { id: 4, nom: 'B', nature: nature('vetement') } }, 4).nature
        .slug,
    ).toBe('vetement');
    expect(boutiqueRecordFrom({ id: 5, nom: 'C', nature: null }, 5).nature).toEqual(
      FALLBACK_NATURE,
    );
    expect(boutiqueRecordFrom('not an object', 6)).toEqual({
      id: 6,
      nom: '',
      nature: FALLBACK_NATURE,
    });
  });

  it('treats an unreadable cache entry as absent', () => {
    expect(cachedBoutiqueRecord(null)).toBeNull();
    expect(cachedBoutiqueRecord([1, 2])).toBeNull();
    expect(cachedBoutiqueRecord({ nom: 'sans id' })).toBeNull();
    expect(cachedBoutiqueRecord({ id: 2, nom: 'B' })?.nature).toEqual(FALLBACK_NATURE);
  });
});
