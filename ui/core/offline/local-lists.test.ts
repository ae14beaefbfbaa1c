import { localCategoryList, localProductList, storedProduct } from './local-lists';

describe('local lists', () => {
  it('lists pending products first, then stored ones not already listed, offline first then by decreasing |id|', () => {
    const pending = [
      { id: -5, is_offline: true },
      { id: -900, is_offline: true },
    ];
    const stored = [{ id: 3 }, { id: -5, is_offline: true, stale: true }, { id: 12 }];
    expect(localProductList(pending, stored).map((p) => p.id)).toEqual([-900, -5, 12, 3]);
    expect(localProductList(pending, stored).find((p) => p.id === -5)).not.toHaveProperty('stale');
  });

  it('lists categories offline first, then by decreasing id', () => {
    expect(
      localCategoryList([{ id: 1 }, { id: -3, is_offline: true }, { id: 8 }]).map((c) => c.id),
    ).toEqual([-3, 8, 1]);
  });

  it('stores a listed product with a shop and a stock built from its own fields', () => {
    expect(storedProduct({ id: 5, prix_detail: 300, quantite: 4 }, 2)).toEqual({
      id: 5,
      prix_detail: 300,
      quantite: 4,
      boutique_id: 2,
      stock: { produit_id: 5, boutique_id: 2, quantite: 4, prix_vente: 300, prix_achat: 0 },
    });
    expect(storedProduct({ id: 6, stock: { boutique_id: 9, quantite: 1 } }, 2)).toMatchObject({
      boutique_id: 9,
    });
    expect(storedProduct({ nom: 'sans id' }, 2)).toBeNull();
  });
});
