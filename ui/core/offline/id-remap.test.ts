import { remapProductCategory, remapSaleProducts } from './id-remap';
import type { QueuedProduct } from './offline-types';

describe('id remapping after the service created records', () => {
  const pairs = new Map([
    [-100, 41],
    [-200, 42],
  ]);

  it('points a pending product at its category real id in payload, record and embedded category', () => {
    const entry = {
      offline_id: 'p',
      temp_id: -300,
      boutique_id: 1,
      payload: { categorie_id: -100 },
      produit_obj: { id: -300, categorie_id: -100, categorie: { id: -100, nom: 'Pagnes' } },
      created_offline_at: '',
    } as unknown as QueuedProduct;
    const next = remapProductCategory(entry, pairs)!;
    expect(next.payload.categorie_id).toBe(41);
    expect(next.produit_obj).toEqual({
      id: -300,
      categorie_id: 41,
      categorie: { id: 41, nom: 'Pagnes' },
    });
    expect(
      remapProductCategory(
        {
          ...entry,
          payload: { categorie_id: 3 },
          produit_obj: { id: -300, categorie_id: 3 },
        } as unknown as QueuedProduct,
        pairs,
      ),
    ).toBeNull();
  });

  it('points sale lines at real product ids and leaves other lines alone', () => {
    const sale = {
      offline_id: 'v',
      produits: [
        { produits: { id: -200, nom: 'Savon' }, id: -200, quantite: 1 },
        { produits: { id: 9 }, quantite: 2 },
        { produits: { id: -999 } },
      ],
    };
    expect(remapSaleProducts(sale, pairs)).toEqual({
      offline_id: 'v',
      produits: [
        { produits: { id: 42, nom: 'Savon' }, id: 42, quantite: 1 },
        { produits: { id: 9 }, quantite: 2 },
        { produits: { id: -999 } },
      ],
    });
    expect(remapSaleProducts({ produits: [{ produits: { id: 9 } }] }, pairs)).toBeNull();
  });
});
