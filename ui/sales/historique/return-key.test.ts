import { freshKey, keyFor } from './return-key';
import type { ReturnRecord } from './return-correction';

const record = (quantite: number, date: string): ReturnRecord => ({
  vente_id: 4,
  produits: [{ produit: { id: 1 }, quantite, prix_unitaire: 500, remise: 0 }],
  montant_total: quantite * 500,
  remise: 0,
  date,
});

describe('return keys', () => {
  it('resends the same correction under its key and a changed one under a new key', () => {
    let n = 0;
    const fresh = () => `k${++n}`;
    const first = keyFor(null, record(3, '2025-03-10T09:00:00.000Z'), fresh);
    const retry = keyFor(first, record(3, '2025-03-10T09:00:05.000Z'), fresh);
    const changed = keyFor(retry, record(2, '2025-03-10T09:00:09.000Z'), fresh);
    expect([first.key, retry.key, changed.key]).toEqual(['k1', 'k1', 'k2']);
  });

  it('makes 32 hex characters, different each time', () => {
    const a = freshKey();
    expect(a).toMatch(/^[0-9a-f]{32}$/);
    expect(freshKey()).not.toBe(a);
  });
});
