import { catalogueKey, indexed, replenishmentKey, search } from './catalogue-search';
import type { ProductRecord } from '../../shared/product-record';

const product = (over: Partial<ProductRecord> = {}): ProductRecord => ({
  id: 7,
  nom: 'Ciment CPJ',
  ...over,
});

describe('catalogue search', () => {
  const list = [
    product({
      id: 1,
      nom: 'Huile Dinor',
      reference: 'HD-1',
      categorie: { id: 2, nom: 'Épicerie' },
    }),
    product({ id: 2, nom: 'Savon', reference: 'SV', categorie: null }),
    product({
      id: 3,
      nom: 'Riz parfumé',
      reference: '',
      description: 'sac huile',
      categorie: { id: 2, nom: 'Épicerie' },
    }),
  ];
  const index = indexed(list, catalogueKey);
  const ids = (found: ProductRecord[]) => found.map((p) => p.id);

  it.each([
    ['', [1, 2, 3]],
    ['HUILE', [1]],
    ['hd-', [1]],
    ['épicerie', [1, 3]],
    ['général', [2]],
    ['  ', []],
    ['absent', []],
  ])('"%s" finds %j', (text, expected) => expect(ids(search(index, text))).toEqual(expected));

  it('does not search the description in the catalogue, but does for replenishment', () => {
    expect(ids(search(index, 'sac'))).toEqual([]);
    expect(ids(search(indexed(list, replenishmentKey), 'sac'))).toEqual([3]);
  });
});
