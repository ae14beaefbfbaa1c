import { mergeHistory } from './history-merge';
import { remapProductCategory, remapSaleProducts } from './id-remap';
import { localCategoryList, localProductList, storedProduct } from './local-lists';
import { lowerStock, stockDecreases } from './local-stock';
import type { QueuedProduct, QueuedSale } from './offline-types';
import { imageFile, productForm } from './product-form';

describe('local stock', () => {
  it.each([
    ['a whole unit', 10, 3, 7],
    ['down to zero', 2, 2, 0],
    ['never below zero', 2, 5, 0],
    ['litres without binary noise', 10, 0.3, 9.7],
  ])('lowers %s', (_case, before, sold, after) => {
    const lowered = lowerStock({ id: 1, quantite: before, stock: { quantite: before, prix_vente: 500 } }, sold);
    expect(lowered.quantite).toBe(after);
    expect(lowered.stock).toEqual({ quantite: after, prix_vente: 500 });
  });

  it('reads what each sale line takes: its product (or the line id) and quantity (else 1)', () => {
    const sale = {
      produits: [{ produits: { id: 4 }, quantite: 2 }, { id: '-77' }, { produits: { nom: 'sans id' } }, 'junk'],
    };
    expect(stockDecreases(sale)).toEqual([
      { productId: 4, quantity: 2 },
      { productId: -77, quantity: 1 },
    ]);
  });
});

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
    expect(next.produit_obj).toEqual({ id: -300, categorie_id: 41, categorie: { id: 41, nom: 'Pagnes' } });
    expect(remapProductCategory({ ...entry, payload: { categorie_id: 3 }, produit_obj: { id: -300, categorie_id: 3 } } as unknown as QueuedProduct, pairs)).toBeNull();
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
      produits: [{ produits: { id: 42, nom: 'Savon' }, id: 42, quantite: 1 }, { produits: { id: 9 }, quantite: 2 }, { produits: { id: -999 } }],
    });
    expect(remapSaleProducts({ produits: [{ produits: { id: 9 } }] }, pairs)).toBeNull();
  });
});

describe('local lists', () => {
  it('lists pending products first, then stored ones not already listed, offline first then by decreasing |id|', () => {
    const pending = [{ id: -5, is_offline: true }, { id: -900, is_offline: true }];
    const stored = [{ id: 3 }, { id: -5, is_offline: true, stale: true }, { id: 12 }];
    expect(localProductList(pending, stored).map((p) => p.id)).toEqual([-900, -5, 12, 3]);
    expect(localProductList(pending, stored).find((p) => p.id === -5)).not.toHaveProperty('stale');
  });

  it('lists categories offline first, then by decreasing id', () => {
    expect(localCategoryList([{ id: 1 }, { id: -3, is_offline: true }, { id: 8 }]).map((c) => c.id)).toEqual([-3, 8, 1]);
  });

  it('stores a listed product with a shop and a stock built from its own fields', () => {
    expect(storedProduct({ id: 5, prix_detail: 300, quantite: 4 }, 2)).toEqual({
      id: 5,
      prix_detail: 300,
      quantite: 4,
      boutique_id: 2,
      stock: { produit_id: 5, boutique_id: 2, quantite: 4, prix_vente: 300, prix_achat: 0 },
    });
    expect(storedProduct({ id: 6, stock: { boutique_id: 9, quantite: 1 } }, 2)).toMatchObject({ boutique_id: 9 });
    expect(storedProduct({ nom: 'sans id' }, 2)).toBeNull();
  });
});

describe('sales history with pending sales', () => {
  const now = new Date('2025-03-14T10:00:00Z');
  const sale = (offline: string, extra: object = {}): QueuedSale => ({
    offline_id: offline,
    boutique_id: 1,
    created_offline_at: `2025-03-14T0${offline.slice(-1)}:00:00.000Z`,
    ...extra,
  });

  it('puts pending sales first, newest first, as history rows', () => {
    const merged = mergeHistory(
      [{ id: 1 }],
      [
        sale('off_1', {
          client_nom: '',
          type_paiement: 'credit',
          montant_total: '1500',
          date: '2025-03-13 18:00:00',
          produits: [{ produits: { id: 4, nom: 'Savon', stock: { prix_vente: 500 } }, quantite: 3, remise_unitaire: 50 }],
        }),
        sale('off_2'),
      ],
      now,
    ) as Record<string, unknown>[];
    expect(merged.map((r) => r['id'])).toEqual(['off_2', 'off_1', 1]);
    expect(merged[1]).toMatchObject({
      is_offline: true,
      client_nom: 'ANONYME',
      client: { nom: 'ANONYME', telephone: '' },
      user: { name: 'Hors-Ligne (En attente sync)' },
      montant_total: 1500,
      remise: 0,
      statut: 'credit',
      moyen_paiement: 'especes',
      date_vente: '2025-03-13',
      detail_ventes: [
        {
          id: -1,
          produit_id: 4,
          quantite: 3,
          prix_unitaire: 500,
          remise: 150,
          montant: 1500,
          montant_paye: 1350,
          produit: { id: 4, nom: 'Savon' },
        },
      ],
    });
    expect(merged[0]).toMatchObject({ statut: 'payee', type_paiement: 'contant', date_vente: '2025-03-14' });
  });

  it('shows a pending proforma as a proforma, not as a paid sale', () => {
    const [row] = mergeHistory([], [sale('off_3', { is_proforma: true, client_nom: 'Anonyme', montant_total: 900 })], now) as Record<string, unknown>[];
    expect(row).toMatchObject({ statut: 'proforma', type_paiement: 'proforma', is_proforma: true, montant_total: 900 });
  });

  it('hands back an answer that is not a list, and lists only pending sales without one', () => {
    expect(mergeHistory({ data: [] }, [sale('off_1')], now)).toEqual({ data: [] });
    expect((mergeHistory(null, [sale('off_1')], now) as unknown[]).length).toBe(1);
  });
});

describe('multipart creation of an offline product', () => {
  it('sends the fields with their fallbacks, the offline id and the picture as a file', async () => {
    const form = productForm(
      {
        offline_id: 'off_prod_1_x',
        temp_id: -1,
        boutique_id: 1,
        nom: '',
        reference: 'OFF-00001',
        description: '',
        categorie_id: 41,
        quantite: 3,
        prix_vente: 700,
        prix_achat: 400,
        prix_detail: 700,
        prix_master: 0,
        config: '{"a":1}',
        image_base64: 'data:image/jpeg;base64,/9j/',
        date_achat: '2025-03-14',
      },
      1700000000000,
    );
    expect(form.get('nom')).toBe('Produit');
    expect(form.get('categorie_id')).toBe('41');
    expect(form.get('reference')).toBe('OFF-00001');
    expect(form.has('description')).toBe(false);
    expect(form.get('config')).toBe('{"a":1}');
    expect(form.get('offline_id')).toBe('off_prod_1_x');
    const image = form.get('image') as File;
    expect(image.name).toBe('offline_prod_1700000000000.jpeg');
    expect(new Uint8Array(await image.arrayBuffer())).toEqual(new Uint8Array([0xff, 0xd8, 0xff]));
  });

  it('ignores a data address that is not a picture', () => {
    expect(imageFile('data:text/plain;base64,AAAA', 1)).toBeNull();
    expect(imageFile(null, 1)).toBeNull();
  });
});
