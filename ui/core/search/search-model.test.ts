import {
  branchCopyText,
  chipCount,
  counted,
  filterOfQuery,
  flatItems,
  moveSelection,
  resultsOf,
  rewriteForFilter,
  searchQuery,
  targetPath,
  type SearchItem,
} from './search-model';

describe('search prefixes', () => {
  it.each([
    ['#riz', 'produits'],
    ['  @ Awa', 'clients'],
    ['!42', 'factures'],
    ['$42', 'factures'],
    ['Fac-2026', 'factures'],
    ['FACTURE 12', 'factures'],
    ['facile', 'factures'],
    ['riz', null],
    ['', null],
    ['a#b', null],
  ])('%j sets the filter %j', (query, filter) => {
    expect(filterOfQuery(query)).toBe(filter);
  });

  it.each([
    ['# riz', 'all', 'riz'],
    ['riz', 'factures', '! riz'],
    ['@  Awa Traoré ', 'produits', '# Awa Traoré'],
    ['', 'clients', '@'],
    ['#', 'all', ''],
    ['!!42', 'all', '!42'],
  ] as const)('%j under the chip %s reads %j', (query, filter, field) => {
    expect(rewriteForFilter(query, filter)).toBe(field);
  });

  it('sends the trimmed text with its prefix, and the kind only when one is chosen', () => {
    expect(searchQuery('  @Awa & co ', 'clients')).toBe('q=%40Awa%20%26%20co&type=clients');
    expect(searchQuery('riz', 'all')).toBe('q=riz');
  });
});

describe('search results', () => {
  const answer = resultsOf({
    produits: [
      { id: 1, nom: 'Riz' },
      { id: 2, nom: 'Huile' },
    ],
    clients: [
      { id: 5, nom: 'Awa', has_credit: true },
      { id: 6, nom: 'Moussa', has_credit: false },
    ],
    factures: [{ id: 42, numero: 'FAC-2026-00042' }],
    total_count: 5,
  });

  it('reads an empty or malformed answer as nothing found', () => {
    for (const a of [null, '', [], { produits: 'x', total_count: '3' }]) {
      expect(resultsOf(a)).toEqual({ produits: [], clients: [], factures: [], total_count: 0 });
    }
  });

  it('numbers products, then customers, then invoices, only those shown', () => {
    const ids = (items: SearchItem[]) => items.map((i) => `${i.kind}:${i.hit.id}`);
    expect(ids(flatItems(answer, 'all'))).toEqual([
      'produits:1',
      'produits:2',
      'clients:5',
      'clients:6',
      'factures:42',
    ]);
    expect(ids(flatItems(answer, 'clients'))).toEqual(['clients:5', 'clients:6']);
  });

  it.each([
    [0, -1, 5, 4],
    [4, 1, 5, 0],
    [2, 1, 5, 3],
    [0, 1, 0, 0],
  ] as const)('from %i a step of %i over %i items lands on %i', (from, step, count, to) => {
    expect(moveSelection(from, step, count)).toBe(to);
  });

  it('opens a product, a debtor, a customer without debt and an invoice', () => {
    expect(flatItems(answer, 'all').map(targetPath)).toEqual([
      'produits/detail/1',
      'produits/detail/2',
      'credits/debtors',
      'clients/index',
      'clients/facture/42',
    ]);
  });

  it('counts sections and chips', () => {
    expect([counted(1, 'résultat'), counted(2, 'client'), counted(0, 'facture')]).toEqual([
      '1 résultat',
      '2 clients',
      '0 facture',
    ]);
    expect(chipCount('all', answer)).toBe(5);
    expect(chipCount('factures', answer)).toBe(1);
    expect(chipCount('produits', resultsOf({}))).toBeNull();
  });
});

describe('copy for a customer', () => {
  it('writes one line per fact, the price grouped, or "Non précisé" without one', () => {
    const branch = {
      boutique_id: 2,
      nom: 'Boutique Kalaban',
      adresse: 'Kalaban Coura',
      telephone: '76 00 00 00',
      quantite: 12,
      prix_vente: 12500,
    };
    expect(branchCopyText('Riz 25 kg', branch).split('\n')).toEqual([
      'Information Disponibilité Tobaro :',
      'Produit : Riz 25 kg',
      'Filiale : Boutique Kalaban',
      'Adresse : Kalaban Coura',
      'Téléphone : 76 00 00 00',
      'Stock disponible : 12',
      'Prix : 12\u202f500 F',
    ]);
    expect(
      branchCopyText('Riz', { ...branch, prix_vente: null }).endsWith('Prix : Non précisé'),
    ).toBe(true);
  });
});
