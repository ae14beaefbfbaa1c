import { historySale, type HistorySale } from './history-row';
import {
  AmountOverflow,
  addOne,
  removeOne,
  restoreLine,
  returnImpact,
  returnRecord,
  returnTotals,
  returnWholeLine,
  returnedUnits,
  setGlobalDiscount,
  setLineDiscount,
  setUnitPrice,
  startReturn,
  typeQuantity,
  type ReturnState,
} from './return-correction';

const N = '\u202f';
const NOW = new Date('2025-03-10T09:15:30.123Z');

function sale(fields: Record<string, unknown>): HistorySale {
  const s = historySale({ id: 9, date_vente: '2025-03-10', ...fields });
  if (!s) throw new Error('no sale');
  return s;
}

function line(produit_id: number, quantite: number, prix_unitaire: number, remise = 0, extra = {}) {
  return {
    id: produit_id * 10,
    produit_id,
    produit: { nom: `P${produit_id}` },
    quantite,
    prix_unitaire,
    remise,
    ...extra,
  };
}

/** 5 × 2 000, no discount, net 10 000, cash. */
const simple = () =>
  startReturn(
    sale({
      montant_total: 10000,
      remise: 0,
      type_paiement: 'contant',
      detail_ventes: [line(1, 5, 2000)],
    }),
  );

/** Two lines with their own discounts (300 + 200) and 500 more on the whole sale. */
const discounted = () =>
  startReturn(
    sale({
      montant_total: 4000 + 1500 - 1000,
      remise: 1000,
      statut: 'credit',
      type_paiement: 'credit',
      detail_ventes: [line(1, 4, 1000, 300), line(2, 3, 500, 200, { surplus_unitaire: 50 })],
    }),
  );

describe('return correction', () => {
  it('refunds 4 000 when 5 × 2 000 goes down to 3, and sends the new gross', () => {
    const { state, warning } = typeQuantity(simple(), 0, '3');
    expect(warning).toBeUndefined();
    const t = returnTotals(state);
    expect(t).toMatchObject({ gross: 6000, discount: 0, net: 6000, difference: 4000 });
    expect(returnImpact(t.difference, state.credit)).toEqual({
      kind: 'remboursement',
      label: 'Remboursement client :',
      amount: ` -4${N}000 FCFA`,
      note: " L'écriture de régularisation va débiter le compte 701 (et 7018) et créditer le compte 571 (Caisse). ",
    });
    expect(returnRecord(state, NOW)).toEqual({
      vente_id: 9,
      produits: [{ produit: { id: 1 }, quantite: 3, prix_unitaire: 2000, remise: 0 }],
      montant_total: 6000,
      remise: 0,
      date: '2025-03-10T09:15:30.123Z',
    });
  });

  it('keeps the discount beyond the line discounts as extra, and drops the discount of a line given back', () => {
    const start = discounted();
    expect(start.extra).toBe(500);
    expect(returnTotals(start)).toMatchObject({
      gross: 5500,
      discount: 1000,
      net: 4500,
      difference: 0,
      surplus: 150,
    });
    const back = returnWholeLine(start, 1);
    expect(back.lines[1]).toMatchObject({ quantite: 0, remise: 0 });
    // 4 000 gross; discount 300 (line 1) + 500 extra; the 200 of the returned line is gone.
    expect(returnTotals(back)).toMatchObject({
      gross: 4000,
      discount: 800,
      net: 3200,
      difference: 1300,
      surplus: 0,
    });
    const record = returnRecord(back, NOW);
    expect(record.produits).toEqual([
      { produit: { id: 1 }, quantite: 4, prix_unitaire: 1000, remise: 300 },
      { produit: { id: 2 }, quantite: 0, prix_unitaire: 500, remise: 0 },
    ]);
    expect([record.montant_total, record.remise]).toEqual([4000, 800]);
    expect(returnImpact(1300, back.credit).label).toBe('Réduction créance client :');
    expect(returnImpact(1300, back.credit).note).toContain('créditer le compte 411 (Clients)');
  });

  // Typed quantities: the most is what was sold, negatives and garbage are 0, and 0 clears the discount.
  it.each<[string, unknown, number, number, string | undefined]>([
    ['above the quantity sold', '7', 4, 300, 'Maximum: 4'],
    ['at the quantity sold', '4', 4, 300, undefined],
    ['below', '2', 2, 300, undefined],
    ['negative', '-3', 0, 0, undefined],
    ['not a number', 'abc', 0, 0, undefined],
    ['empty', '', 0, 0, undefined],
    ['zero', '0', 0, 0, undefined],
    ['decimal comma', '1,5', 1.5, 300, undefined],
  ])('typed quantity %s', (_name, typed, quantite, remise, warning) => {
    const change = typeQuantity(discounted(), 0, typed);
    expect(change.state.lines[0]).toMatchObject({ quantite, remise });
    expect(change.warning).toBe(warning);
  });

  it('steps quantities between 0 and the quantity sold, and restores without the discount', () => {
    let state: ReturnState = discounted();
    const atMax = addOne(state, 0);
    expect(atMax.state).toBe(state);
    expect(atMax.warning).toBe('Quantité initiale maximale atteinte (4)');
    for (let i = 0; i < 5; i++) state = removeOne(state, 0).state;
    expect(state.lines[0]).toMatchObject({ quantite: 0, remise: 0 });
    expect(returnedUnits(state.lines[0])).toBe(4);
    state = addOne(state, 0).state;
    expect(state.lines[0]).toMatchObject({ quantite: 1, remise: 0 });
    state = restoreLine(state, 0);
    expect(state.lines[0]).toMatchObject({ quantite: 4, remise: 0 });
  });

  it('asks the customer for a complement when the price goes up', () => {
    const state = setUnitPrice(simple(), 0, '2500');
    const t = returnTotals(state);
    expect(t).toMatchObject({ gross: 12500, net: 12500, difference: -2500 });
    expect(returnImpact(t.difference, false)).toMatchObject({
      kind: 'complement',
      label: 'Complément à encaisser :',
      amount: ` +2${N}500 FCFA`,
      note: " L'écriture de régularisation va créditer le compte 701 et débiter le compte 571 (Caisse). ",
    });
    expect(returnImpact(-2500, true).note).toContain('débiter le compte 411 (Clients)');
    expect(returnImpact(0, false)).toMatchObject({
      kind: 'aucun',
      note: ' Aucune modification financière. Seuls les stocks ou libellés seront mis à jour. ',
    });
  });

  it.each<[string, string, number]>([
    // Line discounts of the lines still sold are 500: V below them leaves 500, above adds the rest.
    ['below the line discounts', '200', 500],
    ['equal', '500', 500],
    ['above', '1200', 1200],
    ['negative', '-50', 500],
  ])('global discount typed %s', (_name, typed, total) => {
    const state = setGlobalDiscount(discounted(), typed);
    expect(returnTotals(state).discount).toBe(total);
  });

  it('never lets the net fall below 0 and keeps a line discount off a returned line', () => {
    let state = setGlobalDiscount(simple(), '999999');
    expect(returnTotals(state)).toMatchObject({ net: 0, difference: 10000 });
    state = returnWholeLine(discounted(), 0);
    expect(setLineDiscount(state, 0, '100').lines[0].remise).toBe(0);
    expect(setLineDiscount(state, 1, '75').lines[1].remise).toBe(75);
  });

  it('refuses sums that a double cannot hold to the franc', () => {
    const state = setUnitPrice(simple(), 0, String(Number.MAX_SAFE_INTEGER));
    expect(() => returnTotals(state)).toThrow(AmountOverflow);
    expect(() => returnRecord(state, NOW)).toThrow(AmountOverflow);
  });

  it('opens a sale without lines with nothing to return', () => {
    const state = startReturn(sale({ montant_total: 0, detail_ventes: [] }));
    expect(returnTotals(state)).toMatchObject({ gross: 0, net: 0, difference: 0 });
    expect(returnRecord(state, NOW).produits).toEqual([]);
  });
});
