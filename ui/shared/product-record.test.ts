import {
  purchaseCost,
  referenceText,
  sellingPrice,
  stockQuantity,
  stockState,
  type ProductRecord,
} from './product-record';

const product = (over: Partial<ProductRecord> = {}): ProductRecord => ({
  id: 7,
  nom: 'Ciment CPJ',
  ...over,
});

describe('stock state', () => {
  it.each([
    [-2, 'rupture'],
    [0, 'rupture'],
    [0.5, 'faible'],
    [5, 'faible'],
    [6, 'en stock'],
  ] as const)('%s is %s', (q, state) => expect(stockState(q)).toBe(state));
});

describe('prices and quantities in force', () => {
  it.each([
    [
      'stock first',
      {
        stock: { quantite: 4, prix_vente: 900, prix_achat: 600 },
        prix_vente: 1,
        prix_detail: 2,
        prix_achat: 3,
      },
      4,
      900,
      600,
    ],
    [
      'retail before product price',
      { prix_detail: 800, prix_vente: 700, prix_achat: 500 },
      0,
      800,
      500,
    ],
    ['product price last', { prix_vente: '700' }, 0, 700, 0],
    ['nothing at all', {}, 0, 0, 0],
  ] as const)('%s', (_name, over, q, vente, achat) => {
    const p = product(over as Partial<ProductRecord>);
    expect([stockQuantity(p), sellingPrice(p), purchaseCost(p)]).toEqual([q, vente, achat]);
  });

  it('names a product without reference by its id', () => {
    expect(referenceText(product({ id: 42, reference: '' }))).toBe('#PROD-42');
    expect(referenceText(product({ reference: 'REF-1' }))).toBe('REF-1');
  });
});
