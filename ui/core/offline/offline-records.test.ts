import { offlineCategory, offlineProduct } from './offline-records';

describe('records made offline', () => {
  const now = new Date(2025, 2, 14, 10, 30);
  const stamp = { offlineId: 'off_prod_1_a', tempId: -987654, shop: 3, now };

  it('builds a product from form text with its stock, picture and payload', () => {
    const { record, payload } = offlineProduct(
      {
        fields: {
          nom: 'Savon',
          categorie_id: '4',
          prix_detail: '500',
          quantite: '12',
          config: '{"taille":"M"}',
          dateAchat: '2025-03-01',
        },
        image: 'data:image/png;base64,AAAA',
      },
      stamp,
      null,
    );
    expect(record).toMatchObject({
      id: -987654,
      offline_id: 'off_prod_1_a',
      is_offline: true,
      boutique_id: 3,
      nom: 'Savon',
      reference: 'OFF-87654',
      categorie_id: 4,
      categorie: { id: 4, nom: 'Général', boutique_id: 3 },
      prix_vente: 500,
      prix_detail: 500,
      prix_achat: 0,
      quantite: 12,
      image: 'data:image/png;base64,AAAA',
      config: { taille: 'M' },
      stock: {
        id: -987654,
        produit_id: -987654,
        boutique_id: 3,
        quantite: 12,
        prix_vente: 500,
        date_reapprovisionnement: '2025-03-14',
      },
    });
    expect(payload).toMatchObject({
      offline_id: 'off_prod_1_a',
      temp_id: -987654,
      categorie_id: 4,
      config: '{"taille":"M"}',
      image_base64: 'data:image/png;base64,AAAA',
      date_achat: '2025-03-01',
    });
  });

  it('fills the gaps of a bare product, takes its local category and drops an unreadable config', () => {
    const category = { id: -5, nom: 'Pagnes', boutique_id: 3 };
    const { record, payload } = offlineProduct(
      { fields: { categorie_id: -5, config: '{oops' }, image: null },
      stamp,
      category,
    );
    expect(record).toMatchObject({
      nom: 'Produit Hors-Ligne',
      description: '',
      categorie: category,
      prix_vente: 0,
      config: null,
    });
    // The text goes out as it was typed: the service judges it.
    expect(payload).toMatchObject({
      nom: 'Produit Hors-Ligne',
      config: '{oops',
      date_achat: '2025-03-14',
    });
  });

  it('builds a category with its payload', () => {
    const { record, payload } = offlineCategory(
      { fields: {}, image: null },
      { ...stamp, offlineId: 'off_cat_1_b' },
    );
    expect(record).toMatchObject({
      id: -987654,
      offline_id: 'off_cat_1_b',
      is_offline: true,
      nom: 'Catégorie Hors-Ligne',
      description: '',
      boutique_id: 3,
    });
    expect(payload).toEqual({ nom: 'Catégorie Hors-Ligne', description: '', boutique_id: 3 });
  });
});
