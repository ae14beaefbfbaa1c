import {
  LOAD_ORDER,
  filterMovements,
  inventoryFileName,
  lineMargin,
  movementReference,
  movementUnitValue,
  newestFirst,
  type MovementItem,
} from './movements';

const sale: MovementItem = {
  isGroup: true,
  vente_id: 42,
  date: '2026-03-02T10:00:00Z',
  description: 'Vente comptoir',
  user: { name: 'Awa' },
};
const payment: MovementItem = {
  type: 'paiement',
  id: 7,
  vente_id: 9,
  date_paiement: '2026-03-03T10:00:00Z',
  user: { name: 'Moussa' },
};
const entry: MovementItem = {
  type: 'ajout',
  id: 123,
  created_at: '2026-03-01T08:00:00Z',
  produit: {
    nom: 'Sac de ciment',
    reference: 'CIM-50',
    stock: { prix_achat: 4000, prix_vente: 5000 },
  },
  description: 'Réapprovisionnement',
  user: { name: 'Awa' },
};
const exit: MovementItem = {
  type: 'retrait',
  id: 124,
  created_at: '2026-03-04T08:00:00Z',
  produit: { nom: 'Tôle', stock: { prix_achat: 2000, prix_vente: 3000 } },
  description: 'Perte',
};
const all = [entry, sale, payment, exit];

describe('movement journal', () => {
  it.each([
    ['everything', '', '', [exit, payment, sale, entry]],
    ['entries hide sales and payments', 'ajout', '', [entry]],
    ['exits', 'retrait', '', [exit]],
    ['a sale number alone', '', '42', [sale]],
    ['a reference, ignoring case', '', 'cim-', [entry]],
    ['a user name', '', 'moussa', [payment]],
    ['kind and text together', 'ajout', 'perte', []],
  ] as const)('%s', (_, kind, search, expected) => {
    expect(filterMovements(all, kind, search)).toEqual(expected);
  });

  it('sorts newest first on load and keeps undated items in their order, last', () => {
    const undatedA = { type: 'ajout', id: 1 };
    const undatedB = { type: 'ajout', id: 2, created_at: 'pas une date' };
    expect(newestFirst([undatedA, entry, undatedB, sale], LOAD_ORDER)).toEqual([
      sale,
      entry,
      undatedA,
      undatedB,
    ]);
  });

  it.each([
    [sale, 'TRANS-0042'],
    [{ ...sale, isReturn: true }, 'RET-0042'],
    [payment, 'PAY-0007'],
    [entry, 'MOV-0123'],
    [{ type: 'ajout', id: 123456 }, 'MOV-123456'],
  ])('%j is referenced %s', (item, reference) => {
    expect(movementReference(item)).toBe(reference);
  });

  it('values a line from its own prices, else the product stock, and negates a return', () => {
    const own = { quantite: 2, prix_vente: 5000, prix_achat: 4000 };
    const fromStock = { quantite: 3, produit: { stock: { prix_vente: 3000, prix_achat: 2000 } } };
    expect(lineMargin(own, false)).toBe(2000);
    expect(lineMargin(own, true)).toBe(-2000);
    expect(lineMargin(fromStock, false)).toBe(3000);
    expect(lineMargin({ quantite: 1 }, false)).toBe(0);
  });

  it('values a stock movement by its sale price, else purchase price, else the stock price of its side', () => {
    expect(movementUnitValue(entry)).toEqual({ value: 4000, label: 'P. Achat' });
    expect(movementUnitValue(exit)).toEqual({ value: 3000, label: 'P. Vente' });
    expect(movementUnitValue({ ...exit, prix_vente: 3500 })).toEqual({
      value: 3500,
      label: 'P. Vente',
    });
    expect(movementUnitValue({ ...entry, prix_achat: 3900 })).toEqual({
      value: 3900,
      label: 'P. Achat',
    });
  });

  it('names the PDF after the period', () => {
    expect(inventoryFileName('', '')).toBe('Inventaire_tous_.pdf');
    expect(inventoryFileName('2026-01-01', '2026-01-31')).toBe(
      'Inventaire_2026-01-01_2026-01-31.pdf',
    );
  });
});
