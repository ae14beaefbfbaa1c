import {
  documentMatches,
  documentNumber,
  isProformaRow,
  settlementLabel,
  type DocumentRow,
} from './documents';

describe('document lists', () => {
  it.each([
    ['BL', { id: 42, date_vente: '2025-03-05T10:00:00Z' }, 'BL-2025-00042'],
    ['PRO', { id: 7, date_vente: '2024-12-31 23:59:00' }, 'PRO-2024-00007'],
    ['BL', { id: 1234567, date_vente: '2025-01-01' }, 'BL-2025-1234567'],
    ['PRO', { id: 3, date_vente: null }, 'PRO-2030-00003'],
  ] as const)('%s of %j is %s', (prefix, row, expected) => {
    expect(documentNumber(prefix, row, new Date(2030, 5, 1))).toBe(expected);
  });

  const rows: DocumentRow[] = [
    {
      id: 12,
      date_vente: '2025-03-14T09:00:00Z',
      client: { nom: 'Awa Traoré', telephone: '70112233' },
    },
    { id: 305, date_vente: '2025-04-01T09:00:00Z', client: { nom: 'Koffi', telephone: null } },
    { id: 4, date_vente: '2024-03-02T09:00:00Z', client: null },
  ];
  it.each([
    ['2025-03', [12]],
    ['  AWA ', [12]],
    ['0112', [12]],
    ['30', [305]],
    // The raw date text is searched too: "4" is in the 14th of March.
    ['4', [12, 305, 4]],
    ['', [12, 305, 4]],
    ['zzz', []],
  ] as const)('"%s" finds %j', (text, ids) => {
    expect(rows.filter((r) => documentMatches(r, text)).map((r) => r.id)).toEqual(ids);
  });

  it.each([
    [{ id: 1, type_paiement: 'contant', montant_restant: 0 }, ' Réglé '],
    [{ id: 2, type_paiement: 'credit', montant_restant: 0 }, ' Réglé '],
    [{ id: 3, type_paiement: 'credit', montant_restant: 1500 }, ' En Crédit '],
    [{ id: 4, type_paiement: 'contant', montant_restant: 1500 }, ' Réglé '],
  ] as const)('settlement of %j', (row, label) => {
    expect(settlementLabel(row)).toBe(label);
  });

  it('recognises a quote by its status or its payment type', () => {
    expect(isProformaRow({ statut: 'proforma', type_paiement: 'x' })).toBe(true);
    expect(isProformaRow({ statut: 'payee', type_paiement: 'proforma' })).toBe(true);
    expect(isProformaRow({ statut: 'credit', type_paiement: 'credit' })).toBe(false);
  });
});
