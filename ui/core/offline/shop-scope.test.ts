import { inShop, shopScope } from './shop-scope';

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
    const entries = [
      { boutique_id: 2 },
      { boutique_id: '2' },
      { boutique_id: 3 },
      {},
      { boutique_id: null },
    ];
    expect(inShop(entries, 2)).toEqual([
      { boutique_id: 2 },
      { boutique_id: '2' },
      {},
      { boutique_id: null },
    ]);
  });
});
