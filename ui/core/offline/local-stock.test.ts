import { lowerStock, stockDecreases } from './local-stock';

describe('local stock', () => {
  it.each([
    ['a whole unit', 10, 3, 7],
    ['down to zero', 2, 2, 0],
    ['never below zero', 2, 5, 0],
    ['litres without binary noise', 10, 0.3, 9.7],
  ])('lowers %s', (_case, before, sold, after) => {
    const lowered = lowerStock(
      { id: 1, quantite: before, stock: { quantite: before, prix_vente: 500 } },
      sold,
    );
    expect(lowered.quantite).toBe(after);
    expect(lowered.stock).toEqual({ quantite: after, prix_vente: 500 });
  });

  it('reads what each sale line takes: its product (or the line id) and quantity (else 1)', () => {
    const sale = {
      produits: [
        { produits: { id: 4 }, quantite: 2 },
        { id: '-77' },
        { produits: { nom: 'sans id' } },
        'junk',
      ],
    };
    expect(stockDecreases(sale)).toEqual([
      { productId: 4, quantity: 2 },
      { productId: -77, quantity: 1 },
    ]);
  });
});
