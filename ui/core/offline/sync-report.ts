/** What one synchronisation achieved. */
export interface SyncTally {
  readonly produits: number;
  readonly categories: number;
  readonly ventes: number;
  /** Entries still queued because the service refused or did not confirm them. */
  readonly pending: number;
}

export interface SyncReport {
  readonly kind: 'success' | 'warning';
  readonly title: string;
  readonly message: string;
}

/** The closing toast of a synchronisation, or null when nothing was sent or kept. */
export function syncReport(tally: SyncTally): SyncReport | null {
  const parts = [
    [tally.produits, ' produit(s)'],
    [tally.categories, ' catégorie(s)'],
    [tally.ventes, ' vente(s)'],
  ]
    .filter(([n]) => (n as number) > 0)
    .map(([n, label]) => `${n}${label}`)
    .join(', ');
  if (tally.pending > 0) {
    return {
      kind: 'warning',
      title: 'Synchronisation Partielle',
      message: `${parts || '0 élément'} synchronisé(s), mais ${tally.pending} opération(s) en attente.`,
    };
  }
  if (parts === '') return null;
  return {
    kind: 'success',
    title: 'Synchronisation Réussie',
    message: `${parts} synchronisé(s) avec succès avec le serveur !`,
  };
}
