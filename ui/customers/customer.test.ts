import {
  defaultDunningText,
  formOf,
  portfolioTotals,
  profileOf,
  rankingBar,
  rowColour,
  shownCustomers,
  tierColour,
  tierLabel,
  unpaidCreditSales,
  whatsappNumber,
  type Customer,
} from './customer';

const c = (over: Partial<Customer>): Customer => ({ id: 1, nom: 'Client', ...over });

const awa = c({
  id: 1,
  nom: 'Awa Traoré',
  telephone: '70 11 22 33',
  adresse: 'Hamdallaye',
  total_achats: 250000,
  total_dette: 15000,
  has_overdue: true,
  tier: 'VIP Or',
});
const seydou = c({
  id: 2,
  nom: 'Seydou Keita',
  email: 'seydou@exemple.ml',
  total_achats: 90000,
  tier: 'Argent',
});
const fanta = c({ id: 3, nom: 'Fanta Coulibaly', total_achats: 5000000, tier: 'VIP Platine' });
const all = [awa, seydou, fanta];

describe('customer list', () => {
  it.each([
    ['all', '', [1, 2, 3]],
    ['debtors', '', [1]],
    ['overdue', '', [1]],
    ['vip', '', [1, 3]],
    ['all', '   ', [1, 2, 3]],
    ['all', ' SEYDOU@ ', [2]],
    ['all', 'hamdal', [1]],
    ['all', '11 22', [1]],
    ['all', 'argent', [2]],
    ['vip', 'argent', []],
  ] as const)('filter %s with search "%s" keeps %j', (filter, search, ids) => {
    expect(shownCustomers(all, filter, search).map((x) => x.id)).toEqual(ids);
  });

  it('sums the portfolio over every customer, absent figures as 0', () => {
    expect(portfolioTotals([...all, c({ id: 4, total_achats: null })])).toEqual({
      count: 4,
      sales: 5340000,
      debt: 15000,
      overdue: 1,
    });
    expect(portfolioTotals([])).toEqual({ count: 0, sales: 0, debt: 0, overdue: 0 });
  });

  it('colours tiers on the ranking and rows by their own colour', () => {
    expect(
      ['VIP Platine', 'VIP Or', 'Argent', 'Bronze', 'Or', null].map((t) => tierColour(t)),
    ).toEqual(['#8b5cf6', '#f59e0b', '#3b82f6', '#d97706', '#64748b', '#64748b']);
    expect(rowColour({ tier_color: '#3b82f6' })).toBe('#3b82f6');
    expect(rowColour({ tier_color: null })).toBe('#64748b');
    expect(rowColour({ tier_color: 'red;background:url(x)' })).toBe('#64748b');
    expect([tierLabel('Bronze'), tierLabel(''), tierLabel(undefined)]).toEqual([
      'Bronze',
      'Standard',
      'Standard',
    ]);
  });
});

describe('WhatsApp reminder', () => {
  it.each([
    ['70 11 22 33', '22370112233'],
    ['22370112233', '22370112233'],
    ['+223 70 11 22 33', '22370112233'],
    ['701122334', '701122334'],
    ['', ''],
    [null, ''],
  ])('dials %j as %j', (tel, expected) => {
    expect(whatsappNumber(tel)).toBe(expected);
  });

  it('writes the default letter with the grouped debt and the shop, or "Notre Boutique"', () => {
    expect(defaultDunningText({ nom: 'Awa', total_dette: 1250000 }, 'Boutique Plateau')).toBe(
      [
        'Bonjour M/Mme Awa,',
        '',
        'Sauf erreur de notre part, votre compte présente un solde débiteur total en cours de *1 250 000 FCFA* auprès de *Boutique Plateau*.',
        '',
        'Merci de bien vouloir passer régulariser ce montant à votre convenance.',
        '',
        'Cordialement,',
        '*Boutique Plateau*',
      ].join('\n'),
    );
    expect(defaultDunningText({ nom: 'Awa', total_dette: 0 }, '  ')).toContain(
      'auprès de *Notre Boutique*.',
    );
  });

  it('lists only the credit sales still owing something', () => {
    const p = profileOf({
      ventes: [
        { id: 1, type_paiement: 'credit', montant_restant: 5000 },
        { id: 2, type_paiement: 'credit', montant_restant: 0 },
        { id: 3, type_paiement: 'contant', montant_restant: 100 },
      ],
    });
    expect(unpaidCreditSales(p).map((v) => v.id)).toEqual([1]);
  });
});

describe('profile answer', () => {
  it('reads a missing or malformed answer as an empty profile', () => {
    for (const answer of [null, 'x', [], { aging: 'x', ventes: {}, paiements: null }]) {
      expect(profileOf(answer)).toEqual({
        client: null,
        aging: { current: 0, days30_60: 0, over60: 0 },
        ventes: [],
        paiements: [],
        whatsapp_link: null,
        whatsapp_message: null,
      });
    }
  });
});

describe('customer form', () => {
  it('copies a row with empty texts and no ceiling for a zero one', () => {
    expect(formOf(c({ id: 9, nom: 'Awa', telephone: null, plafond_credit: 0 }))).toEqual({
      id: 9,
      nom: 'Awa',
      telephone: '',
      email: '',
      adresse: '',
      plafond_credit: null,
      nif: '',
      rccm: '',
      notes: '',
    });
    expect(formOf(c({ plafond_credit: 500000 })).plafond_credit).toBe(500000);
  });
});

describe('loyalty ranking bars', () => {
  it.each([
    [0, 100],
    [1, 91],
    [9, 19],
    [10, 10],
    [11, 10],
  ])('index %i is %i%% wide', (index, width) => {
    expect(rankingBar(index)).toBe(width);
  });
});
