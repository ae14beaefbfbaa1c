import type { ProductRecord } from '../../shared/product-record';
import { receivedQuantity, replenishmentUnit, withTyped } from './replenishment';

const product = (over: Partial<ProductRecord> = {}): ProductRecord => ({
  id: 7,
  nom: 'Ciment CPJ',
  ...over,
});

describe('replenishment lines', () => {
  const p = product({ id: 9, stock: { prix_achat: 100, prix_vente: 150 } });

  it.each([
    ['12', 12],
    ['2.7', 2],
    ['0', null],
    ['-3', null],
    ['', null],
    ['abc', null],
  ])('"%s" reads as %s', (text, q) => expect(receivedQuantity(text)).toBe(q));

  it('keeps one line per product in first-typed order, and drops it when cleared', () => {
    const other = product({ id: 4, nom: 'Sucre' });
    let lines = withTyped(new Map(), p, '12');
    lines = withTyped(lines, other, '3');
    lines = withTyped(lines, p, '5');
    expect([...lines.values()].map((l) => [l.produit_id, l.quantite])).toEqual([
      [9, 5],
      [4, 3],
    ]);
    expect(lines.get(9)).toMatchObject({ produit: 'Ciment CPJ', prix_achat: 100, prix_vente: 150 });
    expect(lines.get(4)).toMatchObject({ prix_achat: 0, prix_vente: 0 });
    expect([...withTyped(lines, p, '').keys()]).toEqual([4]);
  });

  it.each([
    ['carburant', { type_carburant: 'Super' }, 'Litres'],
    ['carburant', null, 'Barils'],
    ['vetement', null, 'Mètres'],
    ['default', null, 'unités'],
  ] as const)('unit word for %s %j', (slug, config, word) =>
    expect(replenishmentUnit(slug, product({ config }))).toBe(word),
  );
});
