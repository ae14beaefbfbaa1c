import { catalogueKey, indexed, replenishmentKey, search } from './catalogue-search';
import { pageButtons, pageCount, pageOf, rowNumber } from '../../shared/paging';
import { movementLabel, signedMovement } from './movements';
import { creationForm, editedId, formFigures, updateForm, wholesaleAboveRetail, type ProductFormValue } from './product-form-values';
import { grouped } from '../../shared/amounts';
import { purchaseCost, referenceText, sellingPrice, stockQuantity, stockState, type ProductRecord } from '../../shared/product-record';
import { receivedQuantity, replenishmentUnit, withTyped } from './replenishment';
import { adjustmentBody, adjustmentGap, signedDifference, stepCount } from './stock-adjustment';
import { branchCopyText } from './branch-copy';

const product = (over: Partial<ProductRecord> = {}): ProductRecord => ({ id: 7, nom: 'Ciment CPJ', ...over });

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
    ['stock first', { stock: { quantite: 4, prix_vente: 900, prix_achat: 600 }, prix_vente: 1, prix_detail: 2, prix_achat: 3 }, 4, 900, 600],
    ['retail before product price', { prix_detail: 800, prix_vente: 700, prix_achat: 500 }, 0, 800, 500],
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

  it.each([
    [0, '0'],
    [999, '999'],
    [1000, '1 000'],
    [1234567, '1 234 567'],
    [-4500, '-4 500'],
  ])('groups %s as "%s"', (n, text) => expect(grouped(n)).toBe(text));
});

describe('catalogue search and paging', () => {
  const list = [
    product({ id: 1, nom: 'Huile Dinor', reference: 'HD-1', categorie: { id: 2, nom: 'Épicerie' } }),
    product({ id: 2, nom: 'Savon', reference: 'SV', categorie: null }),
    product({ id: 3, nom: 'Riz parfumé', reference: '', description: 'sac huile', categorie: { id: 2, nom: 'Épicerie' } }),
  ];
  const index = indexed(list, catalogueKey);
  const ids = (found: ProductRecord[]) => found.map((p) => p.id);

  it.each([
    ['', [1, 2, 3]],
    ['HUILE', [1]],
    ['hd-', [1]],
    ['épicerie', [1, 3]],
    ['général', [2]],
    ['  ', []],
    ['absent', []],
  ])('"%s" finds %j', (text, expected) => expect(ids(search(index, text))).toEqual(expected));

  it('does not search the description in the catalogue, but does for replenishment', () => {
    expect(ids(search(index, 'sac'))).toEqual([]);
    expect(ids(search(indexed(list, replenishmentKey), 'sac'))).toEqual([3]);
  });

  it('pages by ten and numbers rows across pages', () => {
    const items = Array.from({ length: 23 }, (_, i) => i);
    expect([pageCount(0), pageCount(10), pageCount(11), pageCount(23)]).toEqual([1, 1, 2, 3]);
    expect(pageOf(items, 3)).toEqual([20, 21, 22]);
    expect(pageOf(items, 9)).toEqual([20, 21, 22]);
    expect(rowNumber(2, 0)).toBe(11);
  });

  it.each([
    [1, 3, [1, 2, 3]],
    [1, 2000, [1, 2, 3, 0, 2000]],
    [50, 2000, [1, 0, 48, 49, 50, 51, 52, 0, 2000]],
    [2000, 2000, [1, 0, 1998, 1999, 2000]],
    [4, 12, [1, 2, 3, 4, 5, 6, 0, 12]],
  ])('page %s of %s draws buttons %j', (current, total, buttons) => expect(pageButtons(current, total)).toEqual(buttons));
});

describe('stock adjustment', () => {
  it('counted 7 against 10 at cost 1500 is a loss of 3 worth 4500', () => {
    expect(adjustmentGap(7, 10, 1500)).toEqual({ difference: -3, label: 'Déficit / Perte de stock constatée :', sign: '-', impact: 4500 });
    expect(signedDifference(-3)).toBe('-3');
  });

  it.each([
    [12, 10, 'Surplus physique constaté :', '+', '+2'],
    [10, 10, 'Stock conforme : aucun écart avec le système', '', '0'],
  ])('counted %s against %s', (counted, theoretical, label, sign, shown) => {
    const gap = adjustmentGap(counted, theoretical, 100);
    expect([gap.label, gap.sign, signedDifference(gap.difference)]).toEqual([label, sign, shown]);
  });

  it.each([
    [4, -10, 0],
    [4, -5, 0],
    [4, 5, 9],
    [0, -1, 0],
  ])('steps %s by %s to %s', (from, step, to) => expect(stepCount(from, step)).toBe(to));

  it('sends a blank note as null', () => {
    expect(adjustmentBody(3, 8, 'Inventaire périodique', '  ')).toEqual({
      produit_id: 3,
      quantite_physique: 8,
      motif: 'Inventaire périodique',
      note: null,
    });
  });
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
    expect([...lines.values()].map((l) => [l.produit_id, l.quantite])).toEqual([[9, 5], [4, 3]]);
    expect(lines.get(9)).toMatchObject({ produit: 'Ciment CPJ', prix_achat: 100, prix_vente: 150 });
    expect(lines.get(4)).toMatchObject({ prix_achat: 0, prix_vente: 0 });
    expect([...withTyped(lines, p, '').keys()]).toEqual([4]);
  });

  it.each([
    ['carburant', { type_carburant: 'Super' }, 'Litres'],
    ['carburant', null, 'Barils'],
    ['vetement', null, 'Mètres'],
    ['default', null, 'unités'],
  ] as const)('unit word for %s %j', (slug, config, word) => expect(replenishmentUnit(slug, product({ config }))).toBe(word));
});

describe('product form', () => {
  it.each([
    [0, 1000, 1500, 1000, 500],
    ['', '', 1500, 0, 1500],
    [3, 200, 250, 600, 150],
  ])('quantity %j, cost %j, price %j', (q, achat, vente, total, marge) =>
    expect(formFigures(q, achat, vente)).toEqual({ totalInvesti: total, margePrevue: marge }));

  it.each([
    [3000, 2500, true],
    [3000, 0, false],
    [2500, 2500, false],
  ])('wholesale %s over retail %s warns: %s', (master, detail, warns) => expect(wholesaleAboveRetail(master, detail)).toBe(warns));

  const value: ProductFormValue = {
    nom: 'Fer à béton',
    categorie_id: 2,
    reference: '  ',
    description: '',
    quantite: 4,
    prix_achat: 1000,
    prix_vente: 1500,
    prix_detail: 1500,
    prix_master: 1400,
    date_achat: '2025-01-02',
  };

  it('names the acquisition date after whether a picture goes with it', () => {
    const without = creationForm(value, null);
    expect([without.get('dateAchat'), without.has('date_achat'), without.get('reference')]).toEqual(['2025-01-02', false, '']);
    expect([without.get('montantPaye'), without.get('montantEstime')]).toEqual(['4000', '2000']);
    const picture = new File(['x'], 'p.png', { type: 'image/png' });
    const withPicture = creationForm(value, picture);
    expect([withPicture.get('date_achat'), withPicture.has('dateAchat'), (withPicture.get('image') as File).name]).toEqual([
      '2025-01-02',
      false,
      'p.png',
    ]);
  });

  it('sends locked prices unchanged and leaves retail and wholesale empty', () => {
    const locked = updateForm(value, null, true, null);
    expect([locked.get('prix_vente'), locked.get('prix_achat'), locked.get('prix_detail'), locked.get('prix_master')]).toEqual([
      '1500',
      '1000',
      '',
      '',
    ]);
    expect(locked.has('image') || locked.has('date_achat') || locked.has('dateAchat')).toBe(false);
    expect(updateForm(value, null, false, null).get('prix_master')).toBe('1400');
  });

  it.each([
    ['12', 12],
    ['0', null],
    ['new', null],
    [undefined, null],
  ])('segment %j edits %s', (segment, id) => expect(editedId(segment)).toBe(id));
});

describe('sheet movements and branch copy', () => {
  it.each([
    ['ajout', 'Réapprovisionnement', '+3'],
    ['vente', 'Vente', '-3'],
    ['retour', 'Retour', '+3'],
    // Negative adjustments, outgoing transfers and trash losses are exits too.
    ['retrait', 'Sortie de stock', '-3'],
    ['inventaire', 'inventaire', '+3'],
  ])('%s', (type, label, signed) => {
    expect([movementLabel(type), signedMovement({ type, quantite: 3 })]).toEqual([label, signed]);
  });

  it('copies a branch for the customer, with or without a price', () => {
    const b = { boutique_id: 2, nom: 'Annexe', adresse: 'Rue 12', telephone: '70 00 00 00', quantite: 8, prix_vente: 12500, en_stock: true, is_parent: false };
    const text = branchCopyText('Savon', b).split('\n');
    expect(text[0]).toBe('Disponibilité Tobaro :');
    expect(text.slice(1, 6)).toEqual(['Produit : Savon', 'Établissement : Annexe', 'Adresse : Rue 12', 'Téléphone : 70 00 00 00', 'Stock disponible : 8']);
    expect(text[6]).toMatch(/^Prix unitaire : 12\s500 F$/);
    expect(branchCopyText('Savon', { ...b, prix_vente: null }).split('\n')[6]).toBe('Prix unitaire : Non précisé');
  });
});
