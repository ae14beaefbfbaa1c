import type { ProductRecord } from '../../shared/product-record';
import { getPrice, lineTotal, addOne, deleteLine, setQuantity, removeOne, addProduct, repriced, withUnitAmount, type CartLine } from './cart-lines';
import { NO_DISCOUNT, calculateTotal, clampPercentage, switchRemiseType, thawed, typedReduction, type DiscountState } from './cart-totals';
import { monnaieRendue, resteAPayer, setPaymentMethod } from './payment';
import { saleProblem } from './sale-checks';
import { defaultSaleDate, proformaRecord, saleRecord, shownSaleDate } from './sale-record';

const product = (over: Partial<ProductRecord> = {}): ProductRecord => ({
  id: 1,
  nom: 'Savon Karité',
  prix_detail: 500,
  prix_master: 400,
  stock: { quantite: 3, prix_vente: 450 },
  ...over,
});

function line(prix: number, quantite: number, remise = 0, surplus = 0, id = 1): CartLine {
  return { produits: product({ id }), prix, surplus_unitaire: surplus, remise_unitaire: remise, prix_vendu: prix + surplus, quantite, montant: prix + surplus };
}

const pct = (p: number): DiscountState => ({ remiseType: 'pourcentage', remisePourcentage: clampPercentage(p), extraReduction: 0 });
const amountOf = (lines: CartLine[], typed: number): DiscountState => ({
  ...NO_DISCOUNT,
  extraReduction: typedReduction(calculateTotal(lines, NO_DISCOUNT), typed),
});

describe('unit base price by pricing mode', () => {
  it.each([
    ['detail uses the retail price', {}, 'detail', 500],
    ['gros uses the master price', {}, 'gros', 400],
    ['zero retail falls to the stock price', { prix_detail: 0 }, 'detail', 450],
    ['missing master falls to the stock price', { prix_master: null }, 'gros', 450],
    ['nothing at all is 0', { prix_detail: null, stock: null }, 'detail', 0],
    ['prices given as text', { prix_master: '750' }, 'gros', 750],
  ] as const)('%s', (_n, over, mode, price) => expect(getPrice(product(over as Partial<ProductRecord>), mode)).toBe(price));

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
    expect(addProduct([], product(over as Partial<ProductRecord>), 'detail')).toEqual({ lines: [], outcome: { kind: 'out-of-stock' } });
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
    expect(deleteLine([line(500, 5), line(300, 1, 0, 0, 2)], 0).lines.map((l) => l.produits.id)).toEqual([2]);
  });
});

describe('totals and discounts', () => {
  it.each([
    // name, lines, discount, [surplus, reduction, net]
    ['no discount', [line(500, 2)], NO_DISCOUNT, [0, 0, 1000]],
    ['surplus adds to gross and total surplus', [line(500, 2, 0, 25)], NO_DISCOUNT, [50, 0, 1050]],
    ['line discounts per unit times quantity', [line(500, 2, 30), line(1000, 1, 100, 0, 2)], NO_DISCOUNT, [0, 160, 1840]],
    ['negative per-unit amounts count as 0', [line(500, 2, -30, -10)], NO_DISCOUNT, [0, 0, 1000]],
    ['typed amount below line discounts keeps the line discounts', [line(500, 2, 100)], amountOf([line(500, 2, 100)], 150), [0, 200, 800]],
    ['typed amount above line discounts is the total', [line(500, 2, 100)], amountOf([line(500, 2, 100)], 350), [0, 350, 650]],
    ['150 % counts as 100 %: net 0, never negative', [line(500, 2)], pct(150), [0, 1000, 0]],
    ['10 % of 1 005 is 101 (halves up)', [line(1005, 1)], pct(10), [0, 101, 904]],
    ['percentage below line discounts keeps the line discounts', [line(1000, 1, 300)], pct(10), [0, 300, 700]],
    ['a unit discount above the base price leaves net at 0', [line(500, 2, 800)], NO_DISCOUNT, [0, 1600, 0]],
  ] as const)('%s', (_n, lines, discount, [surplus, reduction, net]) => {
    const t = calculateTotal(lines as unknown as CartLine[], discount);
    expect([t.totalSurplus, t.reduction, t.montantTotal]).toEqual([surplus, reduction, net]);
  });

  it.each([
    ['abc', 0],
    ['', 0],
    ['-5', 0],
    ['150', 100],
    ['12.5', 12.5],
  ])('percentage %j is taken as %s', (typed, expected) => expect(clampPercentage(typed)).toBe(expected));

  it('the extra part of a typed amount stays when line discounts change', () => {
    const lines = [line(1000, 1, 100)];
    const discount = amountOf(lines, 300);
    expect(discount.extraReduction).toBe(200);
    const after = calculateTotal(withUnitAmount(lines, 0, 'remise_unitaire', 150), discount);
    expect(after.reduction).toBe(350);
  });

  it('switching to percentage converts without recomputing, and back keeps the extra part', () => {
    const lines = [line(1000, 1)];
    const amount = amountOf(lines, 333);
    const toPct = switchRemiseType(amount, calculateTotal(lines, amount), 'pourcentage');
    expect(toPct.remisePourcentage).toBe(33);
    expect(calculateTotal(lines, toPct).reduction).toBe(333);
    // The next cart change follows the percentage.
    const following = thawed(toPct);
    expect(calculateTotal(lines, following).reduction).toBe(330);
    const back = switchRemiseType(following, calculateTotal(lines, following), 'montant');
    expect(calculateTotal([...lines, line(500, 1, 0, 0, 2)], back).reduction).toBe(330);
  });

  it('switching with no gross or no discount gives 0 %', () => {
    expect(switchRemiseType(NO_DISCOUNT, calculateTotal([], NO_DISCOUNT), 'pourcentage').remisePourcentage).toBe(0);
    expect(switchRemiseType(NO_DISCOUNT, calculateTotal([line(500, 1)], NO_DISCOUNT), 'pourcentage').remisePourcentage).toBe(0);
  });

  it('shows a line as (price + surplus − discount) × quantity', () => {
    expect(lineTotal(line(500, 3, 50, 20))).toBe(1410);
  });
});

describe('payment', () => {
  const cash = { typePaiement: 'contant', moyenPaiement: 'wave', montantRecu: 0 } as const;

  it('Espèces fills an empty amount with the net total and keeps a typed one', () => {
    expect(setPaymentMethod(cash, 'especes', 4200)).toEqual({ typePaiement: 'contant', moyenPaiement: 'especes', montantRecu: 4200 });
    expect(setPaymentMethod({ ...cash, montantRecu: 5000 }, 'especes', 4200).montantRecu).toBe(5000);
  });

  it('credit changes the payment type and leaves the amount', () => {
    expect(setPaymentMethod(cash, 'credit', 4200)).toEqual({ typePaiement: 'credit', moyenPaiement: 'credit', montantRecu: 0 });
  });

  it.each([
    ['contant', 5000, 4200, 800],
    ['contant', 3000, 4200, 0],
    ['credit', 5000, 4200, 0],
  ] as const)('change on %s with %s for %s is %s', (type, recu, net, change) => expect(monnaieRendue(type, recu, net)).toBe(change));

  it.each([
    ['credit', 1000, 4200, 3200],
    ['credit', 9000, 4200, 0],
    ['contant', 0, 4200, 0],
  ] as const)('remaining debt on %s with advance %s of %s is %s', (type, avance, net, reste) =>
    expect(resteAPayer(type, avance, net)).toBe(reste));
});

describe('sale and proforma records', () => {
  const totals = calculateTotal([line(1000, 2, 100, 50)], NO_DISCOUNT);
  const customer = { client_nom: '  ', numero: '', adresse: '' };

  it('a cash sale below the net total is still a sale with no change', () => {
    const record = saleRecord(totals, '2026-12-15 08:00:00', customer, {
      typePaiement: 'contant',
      moyenPaiement: 'especes',
      montantRecu: '1500',
      montantAvance: 700,
    });
    expect(record).toMatchObject({
      montant_total: 1900,
      remise: 200,
      surplus: 100,
      client_nom: 'ANONYME',
      montant_recu: 1500,
      monnaie_rendue: 0,
      montant_avance: 0,
      is_proforma: false,
    });
    expect(record.produits[0]).toMatchObject({ prix: 1000, prix_vendu: 1050, montant: 1050, quantite: 2 });
  });

  it('a credit sale carries its advance; an empty amount received is 0', () => {
    const record = saleRecord(totals, 'd', { client_nom: 'Moussa Diarra', numero: '76 12 34 56', adresse: 'Kayes' }, {
      typePaiement: 'credit',
      moyenPaiement: 'credit',
      montantRecu: '',
      montantAvance: '500',
    });
    expect(record).toMatchObject({ client_nom: 'Moussa Diarra', client_numero: '76 12 34 56', adresse: 'Kayes', montant_recu: 0, montant_avance: 500 });
  });

  it('a credit sale chosen after cash was typed sends no cash received', () => {
    // "Espèces" fills the amount received with the total; "À Crédit" then keeps the state.
    const cash = setPaymentMethod({ typePaiement: 'contant', moyenPaiement: 'especes', montantRecu: 0 }, 'especes', 1900);
    const credit = setPaymentMethod(cash, 'credit', 1900);
    expect(cash.montantRecu).toBe(1900);
    const record = saleRecord(totals, 'd', customer, { ...credit, montantAvance: 400 });
    expect(record).toMatchObject({ type_paiement: 'credit', montant_recu: 0, monnaie_rendue: 0, montant_avance: 400 });
  });

  it('a proforma names the anonymous customer differently and carries no payment', () => {
    const record = proformaRecord(totals, 'd', customer);
    expect(record.client_nom).toBe('Anonyme');
    expect(Object.keys(record).sort()).toEqual(
      ['adresse', 'client_nom', 'client_numero', 'date', 'is_proforma', 'montant_total', 'produits', 'remise', 'surplus'].sort(),
    );
    expect(record.is_proforma).toBe(true);
  });

  it('dates the sale in UTC and shows it day first', () => {
    const date = defaultSaleDate(new Date(Date.UTC(2026, 0, 5, 23, 4, 9)));
    expect(date).toBe('2026-01-05 23:04:09');
    expect(shownSaleDate(date)).toBe('05/01/2026');
    expect(shownSaleDate('2026-03-31')).toBe('31/03/2026');
  });
});

describe('amounts the service would refuse', () => {
  const totals = (lines: CartLine[], d: DiscountState = NO_DISCOUNT) => calculateTotal(lines, d);
  const cash = { typePaiement: 'contant' as const, montantAvance: 0 };
  const credit = (montantAvance: number) => ({ typePaiement: 'credit' as const, montantAvance });

  it.each([
    ['a unit discount equal to price plus surplus', [line(500, 2, 550, 50)], NO_DISCOUNT, cash, null],
    ['a unit discount above price plus surplus', [line(500, 2, 551, 50)], NO_DISCOUNT, cash, 'La remise sur « Savon Karité » dépasse son prix.'],
    ['a unit discount above the price alone', [line(500, 1, 501)], NO_DISCOUNT, cash, 'La remise sur « Savon Karité » dépasse son prix.'],
    ['a global discount equal to the gross', [line(500, 2)], amountOf([line(500, 2)], 1000), cash, null],
    ['a global discount above the gross', [line(500, 2)], amountOf([line(500, 2)], 1001), cash, "La remise totale n'est pas valide."],
    ['100 % off', [line(500, 2, 100)], pct(150), cash, null],
    ['an advance equal to the net on credit', [line(500, 2)], amountOf([line(500, 2)], 100), credit(900), null],
    ['an advance above the net on credit', [line(500, 2)], amountOf([line(500, 2)], 100), credit(901), "L'avance ne peut pas dépasser le montant total"],
    ['a large cash amount is no advance', [line(500, 2)], NO_DISCOUNT, { typePaiement: 'contant' as const, montantAvance: 5000 }, null],
  ] as const)('%s', (_n, lines, d, payment, problem) => {
    expect(saleProblem(totals([...lines], d), payment)).toBe(problem);
  });

  it('checks a proforma without payment', () => {
    expect(saleProblem(totals([line(500, 1)], amountOf([line(500, 1)], 600)))).toBe("La remise totale n'est pas valide.");
  });
});
