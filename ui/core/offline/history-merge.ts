import { isObject, localDay, numberOf, textOf } from './offline-values';
import type { Json, QueuedSale } from './offline-types';

/** Who the history names as seller of a sale still on the device. */
export const OFFLINE_SELLER = 'Hors-Ligne (En attente sync)';

function unitPrice(line: Json, product: Json): number {
  const stock = isObject(product['stock']) ? product['stock'] : {};
  return (
    numberOf(line['prix_vendu']) ??
    numberOf(line['prix']) ??
    numberOf(stock['prix_vente']) ??
    numberOf(product['prix_vente']) ??
    0
  );
}

/** A pending sale as a row of the sales history. */
export function historyRow(sale: QueuedSale, now: Date): Json {
  const clientNom = textOf(sale['client_nom']) ?? 'ANONYME';
  // A proforma carries no payment: it shows as the service lists it, a quote.
  const proforma = sale['is_proforma'] === true;
  const typePaiement = proforma ? 'proforma' : (textOf(sale['type_paiement']) ?? 'contant');
  const lines = Array.isArray(sale['produits']) ? (sale['produits'] as unknown[]) : [];
  return {
    id: sale.offline_id,
    offline_id: sale.offline_id,
    is_offline: true,
    client_nom: clientNom,
    client: { nom: clientNom, telephone: textOf(sale['client_numero']) ?? '' },
    user: { name: OFFLINE_SELLER },
    montant_total: numberOf(sale['montant_total']) ?? 0,
    remise: numberOf(sale['remise']) ?? 0,
    type_paiement: typePaiement,
    moyen_paiement: textOf(sale['moyen_paiement']) ?? 'especes',
    statut: proforma ? 'proforma' : typePaiement === 'credit' ? 'credit' : 'payee',
    is_proforma: proforma,
    date_vente: (textOf(sale['date']) ?? localDay(now)).slice(0, 10),
    created_at: textOf(sale.created_offline_at) ?? now.toISOString(),
    detail_ventes: lines.filter(isObject).map((line, index) => {
      const product = isObject(line['produits']) ? line['produits'] : {};
      const quantite = numberOf(line['quantite']) ?? 1;
      const price = unitPrice(line, product);
      const remise = (numberOf(line['remise_unitaire']) ?? 0) * quantite;
      const produitId = product['id'] ?? line['id'];
      return {
        id: -(index + 1),
        produit_id: produitId,
        quantite,
        prix_unitaire: price,
        prix_base: price,
        remise,
        montant: price * quantite,
        montant_total: price * quantite,
        montant_paye: price * quantite - remise,
        produit: {
          id: produitId,
          nom: textOf(product['nom']) ?? 'Article Hors-Ligne',
          reference: product['reference'],
        },
      };
    }),
  };
}

/**
 * The sales history with the device's pending sales first, newest first. An
 * answer that is not a list is handed back as it came.
 */
export function mergeHistory(server: unknown, pending: readonly QueuedSale[], now: Date): unknown {
  if (server !== null && server !== undefined && !Array.isArray(server)) return server;
  const rows = [...pending]
    .sort((a, b) => String(b.created_offline_at).localeCompare(String(a.created_offline_at)))
    .map((sale) => historyRow(sale, now));
  return [...rows, ...((server as unknown[] | null | undefined) ?? [])];
}
