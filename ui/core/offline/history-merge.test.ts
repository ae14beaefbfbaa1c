import { mergeHistory } from './history-merge';
import type { QueuedSale } from './offline-types';

describe('sales history with pending sales', () => {
  const now = new Date('2025-03-14T10:00:00Z');
  const sale = (offline: string, extra: object = {}): QueuedSale => ({
    offline_id: offline,
    boutique_id: 1,
    created_offline_at: `2025-03-14T0${offline.slice(-1)}:00:00.000Z`,
    ...extra,
  });

  it('puts pending sales first, newest first, as history rows', () => {
    const merged = mergeHistory(
      [{ id: 1 }],
      [
        sale('off_1', {
          client_nom: '',
          type_paiement: 'credit',
          montant_total: '1500',
          date: '2025-03-13 18:00:00',
          produits: [
            {
              produits: { id: 4, nom: 'Savon', stock: { prix_vente: 500 } },
              quantite: 3,
              remise_unitaire: 50,
            },
          ],
        }),
        sale('off_2'),
      ],
      now,
    ) as Record<string, unknown>[];
    expect(merged.map((r) => r['id'])).toEqual(['off_2', 'off_1', 1]);
    expect(merged[1]).toMatchObject({
      is_offline: true,
      client_nom: 'ANONYME',
      client: { nom: 'ANONYME', telephone: '' },
      user: { name: 'Hors-Ligne (En attente sync)' },
      montant_total: 1500,
      remise: 0,
      statut: 'credit',
      moyen_paiement: 'especes',
      date_vente: '2025-03-13',
      detail_ventes: [
        {
          id: -1,
          produit_id: 4,
          quantite: 3,
          prix_unitaire: 500,
          remise: 150,
          montant: 1500,
          montant_paye: 1350,
          produit: { id: 4, nom: 'Savon' },
        },
      ],
    });
    expect(merged[0]).toMatchObject({
      statut: 'payee',
      type_paiement: 'contant',
      date_vente: '2025-03-14',
    });
  });

  it('shows a pending proforma as a proforma, not as a paid sale', () => {
    const [row] = mergeHistory(
      [],
      [sale('off_3', { is_proforma: true, client_nom: 'Anonyme', montant_total: 900 })],
      now,
    ) as Record<string, unknown>[];
    expect(row).toMatchObject({
      statut: 'proforma',
      type_paiement: 'proforma',
      is_proforma: true,
      montant_total: 900,
    });
  });

  it('hands back an answer that is not a list, and lists only pending sales without one', () => {
    expect(mergeHistory({ data: [] }, [sale('off_1')], now)).toEqual({ data: [] });
    expect((mergeHistory(null, [sale('off_1')], now) as unknown[]).length).toBe(1);
  });
});
