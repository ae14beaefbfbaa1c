// Runs in Chromium: queues 1 000 sales in the offline store, each like a
// till's sale of three catalogue products, and times the writes and reads.
import { OfflineDb } from '../core/offline/offline-db';
import { OfflineStore } from '../core/offline/offline-store';

const SALES = 1000;
const PRODUCTS = 200;

function product(id: number): Record<string, unknown> {
  return {
    id,
    nom: `Produit ${id}`,
    reference: `REF-${id}`,
    prix_vente: 500 + id,
    prix_detail: 500 + id,
    quantite: 1_000_000,
    categorie_id: 1,
    stock: {
      id,
      produit_id: id,
      boutique_id: 1,
      quantite: 1_000_000,
      prix_vente: 500 + id,
      prix_achat: 300,
    },
  };
}

function sale(i: number, catalogue: Record<string, unknown>[]): Record<string, unknown> {
  const lines = [0, 1, 2].map((k) => {
    const p = catalogue[(i * 3 + k) % catalogue.length];
    return {
      produits: p,
      prix: p['prix_vente'],
      surplus_unitaire: 0,
      remise_unitaire: 0,
      prix_vendu: p['prix_vente'],
      quantite: 1 + k,
      montant: p['prix_vente'],
    };
  });
  return {
    produits: lines,
    montant_total: lines.reduce((sum, l) => sum + (l.prix_vendu as number) * l.quantite, 0),
    date: '2025-03-14 10:00:00',
    remise: 0,
    surplus: 0,
    client_nom: 'ANONYME',
    client_numero: '',
    adresse: '',
    type_paiement: 'contant',
    moyen_paiement: 'especes',
    montant_recu: 0,
    monnaie_rendue: 0,
    montant_avance: 0,
    is_proforma: false,
  };
}

async function run(): Promise<Record<string, number>> {
  const store = new OfflineStore({ db: new OfflineDb(() => indexedDB), shop: () => 1 });
  const catalogue = Array.from({ length: PRODUCTS }, (_, i) => product(i + 1));
  await store.cacheProducts(catalogue);

  const started = performance.now();
  for (let i = 0; i < SALES; i++) await store.queueSale(sale(i, catalogue));
  const writeMs = performance.now() - started;

  const countStarted = performance.now();
  const pending = await store.pendingCount();
  const countMs = performance.now() - countStarted;

  const readStarted = performance.now();
  const sales = await store.pendingSales();
  const readMs = performance.now() - readStarted;

  const listStarted = performance.now();
  await store.localProducts();
  const productListMs = performance.now() - listStarted;

  return {
    sales: sales.length,
    pending,
    writeMs,
    perSaleMs: writeMs / SALES,
    countMs,
    readMs,
    productListMs,
  };
}

const page = window as unknown as { benchResult?: unknown; benchError?: string };
run().then(
  (result) => (page.benchResult = result),
  (failure: unknown) => (page.benchError = String(failure)),
);
