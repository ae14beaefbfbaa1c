import { categoryOfflineId, productOfflineId, saleOfflineId, TemporaryIds } from './offline-ids';
import { offlineCategory, offlineProduct } from './offline-records';
import { inShop, shopScope } from './shop-scope';
import { syncReport } from './sync-report';

describe('offline identifiers', () => {
  it('name sales, products and categories by time with a random tail', () => {
    const random = () => 0.123456789;
    const tail = (0.123456789).toString(36).substring(2);
    expect(saleOfflineId(1700000000000, random)).toBe(`off_1700000000000_${tail.slice(0, 6)}`);
    expect(productOfflineId(1700000000000, random)).toBe(`off_prod_1700000000000_${tail.slice(0, 6)}`);
    expect(categoryOfflineId(1700000000000, random)).toBe(`off_cat_1700000000000_${tail.slice(0, 5)}`);
  });

  it('hands out negative temporary ids that never repeat, even within one millisecond', () => {
    const ids = new TemporaryIds();
    expect(ids.next(1_700_000_123_456)).toBe(-123_456);
    expect(ids.next(1_700_000_123_456)).toBe(-123_457);
    expect(ids.next(1_700_000_123_999)).toBe(-123_999);
    expect(new TemporaryIds().next(1_700_000_000_000)).toBe(-1_000_000_000);
  });
});

describe('shop scope', () => {
  it.each([
    [null, 1],
    ['', 1],
    ['null', 1],
    ['undefined', 1],
    ['abc', 1],
    ['0', 1],
    ['7', 7],
    [' 12 ', 12],
  ])('stored %j is shop %i', (stored, shop) => {
    expect(shopScope(stored)).toBe(shop);
  });

  it('keeps the entries of the shop and those of no shop', () => {
    const entries = [{ boutique_id: 2 }, { boutique_id: '2' }, { boutique_id: 3 }, {}, { boutique_id: null }];
    expect(inShop(entries, 2)).toEqual([{ boutique_id: 2 }, { boutique_id: '2' }, {}, { boutique_id: null }]);
  });
});

describe('records made offline', () => {
  const now = new Date(2025, 2, 14, 10, 30);
  const stamp = { offlineId: 'off_prod_1_a', tempId: -987654, shop: 3, now };

  it('builds a product from form text with its stock, picture and payload', () => {
    const { record, payload } = offlineProduct(
      {
        fields: { nom: 'Savon', categorie_id: '4', prix_detail: '500', quantite: '12', config: '{"taille":"M"}', dateAchat: '2025-03-01' },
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
      stock: { id: -987654, produit_id: -987654, boutique_id: 3, quantite: 12, prix_vente: 500, date_reapprovisionnement: '2025-03-14' },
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
    const { record, payload } = offlineProduct({ fields: { categorie_id: -5, config: '{oops' }, image: null }, stamp, category);
    expect(record).toMatchObject({ nom: 'Produit Hors-Ligne', description: '', categorie: category, prix_vente: 0, config: null });
    // The text goes out as it was typed: the service judges it.
    expect(payload).toMatchObject({ nom: 'Produit Hors-Ligne', config: '{oops', date_achat: '2025-03-14' });
  });

  it('builds a category with its payload', () => {
    const { record, payload } = offlineCategory({ fields: {}, image: null }, { ...stamp, offlineId: 'off_cat_1_b' });
    expect(record).toMatchObject({ id: -987654, offline_id: 'off_cat_1_b', is_offline: true, nom: 'Catégorie Hors-Ligne', description: '', boutique_id: 3 });
    expect(payload).toEqual({ nom: 'Catégorie Hors-Ligne', description: '', boutique_id: 3 });
  });
});

describe('synchronisation report', () => {
  it.each([
    [{ produits: 0, categories: 0, ventes: 0, pending: 0 }, null],
    [
      { produits: 1, categories: 2, ventes: 3, pending: 0 },
      { kind: 'success', title: 'Synchronisation Réussie', message: '1 produit(s), 2 catégorie(s), 3 vente(s) synchronisé(s) avec succès avec le serveur !' },
    ],
    [
      { produits: 0, categories: 0, ventes: 2, pending: 1 },
      { kind: 'warning', title: 'Synchronisation Partielle', message: '2 vente(s) synchronisé(s), mais 1 opération(s) en attente.' },
    ],
    [
      { produits: 0, categories: 0, ventes: 0, pending: 3 },
      { kind: 'warning', title: 'Synchronisation Partielle', message: '0 élément synchronisé(s), mais 3 opération(s) en attente.' },
    ],
  ])('%j reports %j', (tally, report) => {
    expect(syncReport(tally)).toEqual(report);
  });
});
