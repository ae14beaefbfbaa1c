import type { ProductRecord } from '../../shared/product-record';
import {
  getPrice,
  lineTotal,
  addOne,
  deleteLine,
  setQuantity,
  removeOne,
  addProduct,
  repriced,
} from './cart-lines';
import { product, line } from './cart-samples';

describe('unit base price by pricing mode', () => {
  it.each([
    ['detail uses the retail price', {}, 'detail', 500],
    ['gros uses the master price', {}, 'gros', 400],
    ['zero retail falls to the stock price', { prix_detail: 0 }, 'detail', 450],
    ['missing master falls to the stock price', { prix_master: null }, 'gros', 450],
    ['nothing at all is 0', { prix_detail: null, stock: null }, 'detail', 0],
    ['prices given as text', { prix_master: '750' }, 'gros', 750],
  ] as const)('%s', (_n, over, mode, price) =>
    expect(getPrice(product(over as Partial<ProductRecord>), mode)).toBe(price),
  );

  it('changing the mode reprices every line and keeps the surplus', () => {
    const [l] = repriced([line(500, 2, 0, 50)], 'gros');
    expect([l.prix, l.prix_vendu, l.montant]).toEqual([400, 450, 450]);
  });
});

describe('adding, quantities and removal', () => {
  it('adds a new line at the mode price, then units up to the loaded stock', () => {
    let change = addProduct([], product(), 'detail');
    expect(change.outcome).toEqual({ kind: 'added', nom: 'Savon Karité' });
    expect(change.lines).toEqual([line(500, 1)]);
    change = addProduct(change.lines, product(), 'detail');
    change = addProduct(change.lines, product(), 'detail');
    expect(change.lines[0].quantite).toBe(3);
    change = addProduct(change.lines, product(), 'detail');
    expect(change.outcome.kind).toBe('insufficient');
    expect(change.lines[0].quantite).toBe(3);
    expect(addOne(change.lines, 0).outcome.kind).toBe('insufficient');
  });

  it.each([
    ['no stock', { stock: { quantite: 0 } }],
    ['negative stock', { stock: { quantite: -2 } }],
    ['no stock object', { stock: null }],
  ])('refuses a product with %s', (_n, over) => {
    expect(addProduct([], product(over as Partial<ProductRecord>), 'detail')).toEqual({
      lines: [],
      outcome: { kind: 'out-of-stock' },
    });
  });

  it.each([
    ['', 'removed', 0],
    ['0', 'removed', 0],
    ['-3', 'removed', 0],
    [null, 'removed', 0],
    ['2', 'changed', 2],
    ['9', 'limited', 3],
  ] as const)('typed quantity %j is %s', (typed, kind, q) => {
    const change = setQuantity([line(500, 1)], 0, typed);
    expect(change.outcome.kind).toBe(kind);
    expect(change.lines.length ? change.lines[0].quantite : 0).toBe(q);
    if (kind === 'limited') expect(change.outcome).toEqual({ kind: 'limited', stock: 3 });
  });

  it('the minus button removes the line below 1 and the trash removes it at once', () => {
    expect(removeOne([line(500, 2)], 0).lines[0].quantite).toBe(1);
    expect(removeOne([line(500, 1)], 0).lines).toEqual([]);
    expect(
      deleteLine([line(500, 5), line(300, 1, 0, 0, 2)], 0).lines.map((l) => l.produits.id),
    ).toEqual([2]);
  });
});

describe('line amounts', () => {
  it('shows a line as (price + surplus − discount) × quantity', () => {
    expect(lineTotal(line(500, 3, 50, 20))).toBe(1410);
  });
});
