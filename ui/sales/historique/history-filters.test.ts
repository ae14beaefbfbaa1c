import {
  dayBounds,
  filterSales,
  fiscalYears,
  indexSales,
  sellersOf,
  yearsOf,
  type HistoryFilters,
} from './history-filters';
import { historySales, saleTime } from './history-row';

const TODAY = '2025-03-10';
const NONE: HistoryFilters = {
  search: '',
  from: '',
  to: '',
  statut: '',
  paiement: '',
  vendeur: '',
};

function line(nom: string) {
  return { id: 1, produit_id: 1, produit: { nom }, quantite: 1, prix_unitaire: 100 };
}

const rows = [
  // A pending sale comes first from the merge and must stay first.
  {
    id: 'off_1741600000000_zz',
    is_offline: true,
    date_vente: TODAY,
    user: { name: 'Hors-Ligne (En attente sync)' },
    client_nom: 'ANONYME',
    statut: 'payee',
    type_paiement: 'contant',
    moyen_paiement: 'especes',
    detail_ventes: [line('Savon')],
  },
  {
    id: 12,
    date_vente: `${TODAY} 08:00:00`,
    user: { name: 'Moussa' },
    client_nom: 'Awa',
    statut: 'payee',
    moyen_paiement: 'wave',
    detail_ventes: [line('Riz')],
  },
  {
    id: 40,
    date_vente: `${TODAY} 23:59:59`,
    user: { name: 'Fatou' },
    client_nom: 'Client 312',
    statut: 'credit',
    type_paiement: 'credit',
    moyen_paiement: '',
    detail_ventes: [line('Huile')],
  },
  {
    id: 41,
    date_vente: '2025-03-09 23:59:59',
    user: { name: 'Moussa' },
    client_nom: 'Ibrahim',
    statut: 'payee',
    moyen_paiement: 'om',
    detail_ventes: [line('Sucre 125g')],
  },
  {
    id: 55,
    date_vente: '2025-03-11 00:00:00',
    user: { name: 'Kadi' },
    client_nom: 'Awa',
    statut: 'proforma',
    type_paiement: 'proforma',
    detail_ventes: [line('Lait')],
  },
  { id: 60, date_vente: '', user: { name: 'Moussa' }, statut: 'payee', detail_ventes: [] },
];

const index = indexSales(historySales(rows));
const ids = (f: Partial<HistoryFilters>) => filterSales(index, { ...NONE, ...f }).map((s) => s.id);

describe('history filters', () => {
  it.each<[string, Partial<HistoryFilters>, (number | string)[]]>([
    // Default period: today only; yesterday at 23:59:59 and tomorrow at midnight stay out.
    ['today', { from: TODAY, to: TODAY }, ['off_1741600000000_zz', 12, 40]],
    ['from yesterday', { from: '2025-03-09', to: TODAY }, ['off_1741600000000_zz', 12, 40, 41]],
    ['start only', { from: '2025-03-11' }, [55]],
    ['end only', { to: '2025-03-09' }, [41]],
    // "12": the id 12, the customer "Client 312", the product "Sucre 125g"; never 125 via "1" + "2" of two fields.
    ['search 12', { search: '12' }, [12, 40, 41]],
    ['search case and spaces', { search: '  MOUSSA ' }, [12, 41, 60]],
    ['search product', { search: 'riz' }, [12]],
    ['search customer', { search: 'awa' }, [12, 55]],
    ['search never spans two fields', { search: 'awamoussa' }, []],
    ['search nothing', { search: 'zzz-inconnu' }, []],
    ['status', { statut: 'credit' }, [40]],
    ['payment method', { paiement: 'wave' }, [12]],
    ['payment "om" is orange money', { paiement: 'orange_money' }, [41]],
    ['credit without method', { paiement: 'credit' }, [40]],
    ['seller', { vendeur: 'Moussa' }, [12, 41, 60]],
    [
      'everything',
      { search: 'a', statut: 'payee', from: TODAY, to: TODAY },
      ['off_1741600000000_zz', 12],
    ],
    ['no filter keeps the undated sale', {}, ['off_1741600000000_zz', 12, 40, 41, 55, 60]],
  ])('%s', (_name, filters, expected) => {
    expect(ids(filters)).toEqual(expected);
  });

  // "İ" lower-cases to two characters: a match must still land on its own sale.
  it('maps each match to its sale when lower-casing changes the text length', () => {
    const shifted = indexSales(
      historySales([
        { id: 1, client_nom: 'İİİİ İİİİ', user: { name: 'x' } },
        { id: 2, client_nom: 'Zed', user: { name: 'y' } },
        { id: 3, client_nom: 'Zoé', user: { name: 'y' } },
      ]),
    );
    const found = (search: string) => filterSales(shifted, { ...NONE, search }).map((s) => s.id);
    expect(found('zed')).toEqual([2]);
    expect(found('y')).toEqual([2, 3]);
    expect(found('x')).toEqual([1]);
    expect(found('zoé')).toEqual([3]);
  });

  it('takes day bounds as local days, the end day to its last millisecond', () => {
    const { start, end } = dayBounds('2025-03-10', '2025-03-10');
    expect(start).toBe(new Date(2025, 2, 10).getTime());
    expect(end).toBe(new Date(2025, 2, 10, 23, 59, 59, 999).getTime());
    expect(dayBounds('', 'nonsense')).toEqual({ start: NaN, end: NaN });
  });

  it('reads zone-less dates as shop time and dates with a zone as instants', () => {
    expect(saleTime('2025-03-10 08:30:00')).toBe(new Date(2025, 2, 10, 8, 30).getTime());
    expect(saleTime('2025-03-10T08:30:00.000000')).toBe(new Date(2025, 2, 10, 8, 30).getTime());
    expect(saleTime('2025-03-10T08:30:00.000Z')).toBe(Date.UTC(2025, 2, 10, 8, 30));
    expect(saleTime('')).toBeNaN();
  });

  it('lists sellers once, sorted, and years with their months and days', () => {
    expect(sellersOf(index)).toEqual(['Fatou', 'Hors-Ligne (En attente sync)', 'Kadi', 'Moussa']);
    const years = yearsOf(
      historySales([
        { id: 1, date_vente: '2024-12-31 10:00:00' },
        { id: 2, date_vente: '2025-01-02' },
        { id: 3, date_vente: '2025-01-05' },
      ]),
    );
    expect(years.map((y) => y.annee)).toEqual([2025, 2024]);
    expect([...(years[0].months.get(1) ?? [])]).toEqual([2, 5]);
  });

  it('reads fiscal years from the year list, skipping unreadable rows', () => {
    expect(fiscalYears([{ annee: 2024 }, { annee: '2025' }, null, { annee: 'x' }])).toEqual([
      2025, 2024,
    ]);
  });
});
