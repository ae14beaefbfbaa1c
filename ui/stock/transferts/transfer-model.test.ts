import type { ProductRecord } from '../../shared/product-record';
import {
  EMPTY_LINE,
  articleCount,
  associatedShop,
  checkTransfer,
  filterTransfers,
  figures,
  recap,
  shopOption,
  withProduct,
  type Transfer,
} from './transfer-model';

function product(id: number, quantite: number, extra: Partial<ProductRecord> = {}): ProductRecord {
  return {
    id,
    nom: `Produit ${id}`,
    stock: { quantite, prix_achat: 700, prix_vente: 1000 },
    ...extra,
  };
}

function transfer(
  id: number,
  direction: 'sortant' | 'entrant',
  extra: Partial<Transfer> = {},
): Transfer {
  return {
    id,
    numero_transfert: `TRF-2026-0000${id}`,
    date_transfert: '2026-12-15T09:30:00Z',
    direction,
    boutique_source: { nom: 'Boutique Centre' },
    boutique_dest: { nom: 'Annexe Marché', telephone: '70 11 22 33' },
    auteur: { name: 'Awa' },
    total_quantite: 3,
    valeur_totale: 2100,
    ...extra,
  };
}

describe('transfer lines', () => {
  it('choosing a product takes its stock and prices and caps the quantity', () => {
    const asked = { ...EMPTY_LINE, quantite: 8 };
    expect(withProduct(asked, product(1, 3))).toMatchObject({
      stock_disponible: 3,
      prix_achat: 700,
      prix_vente: 1000,
      quantite: 3,
    });
    // No stock: the quantity becomes 1, and the check then refuses it.
    expect(withProduct(asked, product(2, 0)).quantite).toBe(1);
    // Prices fall back on the product's wholesale and retail prices.
    expect(
      withProduct(EMPTY_LINE, { id: 3, nom: 'Sans stock', prix_master: 450, prix_detail: 600 }),
    ).toMatchObject({ stock_disponible: 0, prix_achat: 450, prix_vente: 600 });
    expect(withProduct(withProduct(asked, product(1, 3)), null)).toMatchObject({
      product: null,
      stock_disponible: 0,
      prix_achat: 0,
    });
  });

  it('the recap counts filled lines; a line without product counts nowhere', () => {
    const lines = [
      withProduct({ ...EMPTY_LINE, quantite: 2 }, product(1, 10)),
      { ...EMPTY_LINE, quantite: 5 },
      withProduct({ ...EMPTY_LINE, quantite: 0 }, product(2, 10)),
    ];
    expect(recap(lines)).toEqual({ references: 1, volume: 2, valeur: 1400 });
  });

  it.each([
    [
      'no destination',
      null,
      [withProduct(EMPTY_LINE, product(1, 3))],
      'Validation',
      'Veuillez sélectionner la boutique de destination.',
    ],
    [
      'no filled line',
      2,
      [EMPTY_LINE],
      'Validation',
      'Veuillez ajouter au moins un produit avec une quantité valide.',
    ],
    [
      '5 asked of 3',
      2,
      [
        withProduct(EMPTY_LINE, product(1, 3)),
        { ...withProduct(EMPTY_LINE, product(4, 3)), quantite: 5 },
      ],
      'Erreur de Stock',
      "Stock insuffisant pour 'Produit 4'. Disponible : 3, demandé : 5.",
    ],
    [
      'nameless product',
      2,
      [{ ...withProduct(EMPTY_LINE, { id: 9, nom: '' }), quantite: 1 }],
      'Erreur de Stock',
      "Stock insuffisant pour 'Article #9'. Disponible : 0, demandé : 1.",
    ],
  ])('refuses %s', (_name, dest, lines, title, message) => {
    expect(checkTransfer(dest, lines, '')).toMatchObject({ ok: false, title, message });
  });

  it('sends the filled lines only, and a blank note as null', () => {
    const check = checkTransfer(
      2,
      [withProduct({ ...EMPTY_LINE, quantite: 2 }, product(1, 3)), EMPTY_LINE],
      '   ',
    );
    expect(check).toEqual({
      ok: true,
      body: { boutique_dest_id: 2, note: null, articles: [{ produit_id: 1, quantite: 2 }] },
    });
  });
});

describe('transfer list', () => {
  const list = [
    transfer(1, 'entrant', { boutique_source: { nom: 'Dépôt Nord' } }),
    transfer(2, 'entrant', { note: 'Car de 8 h' }),
    transfer(3, 'sortant', { total_quantite: 4, valeur_totale: null }),
  ];

  it('filters by direction and searches number, shops, author and note', () => {
    expect(filterTransfers(list, 'entrant', '').map((t) => t.id)).toEqual([1, 2]);
    expect(filterTransfers(list, 'tous', ' NORD ').map((t) => t.id)).toEqual([1]);
    expect(filterTransfers(list, 'tous', 'car de').map((t) => t.id)).toEqual([2]);
    expect(filterTransfers(list, 'sortant', '00003').map((t) => t.id)).toEqual([3]);
  });

  it('sums the figures and words the other shop', () => {
    expect(figures(list)).toEqual({ count: 3, units: 10, value: 4200 });
    expect(associatedShop(list[2])).toEqual({
      label: 'Vers :',
      nom: 'Annexe Marché',
      telephone: '70 11 22 33',
    });
    expect(associatedShop(transfer(4, 'entrant', { boutique_source: null }))).toEqual({
      label: 'De :',
      nom: 'Boutique Source',
      telephone: '',
    });
    expect(articleCount(transfer(5, 'sortant'))).toBe(1);
    expect(articleCount(transfer(5, 'sortant', { details: [] }))).toBe(0);
    expect(articleCount(transfer(5, 'sortant', { total_articles: 4 }))).toBe(4);
    expect(shopOption({ nom: 'Annexe', adresse: 'Rue 12', telephone: '70' })).toBe(
      'Annexe — Rue 12 (70)',
    );
    expect(shopOption({ nom: 'Annexe', adresse: '', telephone: null })).toBe('Annexe');
  });
});
