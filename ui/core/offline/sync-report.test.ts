import { syncReport } from './sync-report';

describe('synchronisation report', () => {
  it.each([
    [{ produits: 0, categories: 0, ventes: 0, pending: 0 }, null],
    [
      { produits: 1, categories: 2, ventes: 3, pending: 0 },
      {
        kind: 'success',
        title: 'Synchronisation Réussie',
        message:
          '1 produit(s), 2 catégorie(s), 3 vente(s) synchronisé(s) avec succès avec le serveur !',
      },
    ],
    [
      { produits: 0, categories: 0, ventes: 2, pending: 1 },
      {
        kind: 'warning',
        title: 'Synchronisation Partielle',
        message: '2 vente(s) synchronisé(s), mais 1 opération(s) en attente.',
      },
    ],
    [
      { produits: 0, categories: 0, ventes: 0, pending: 3 },
      {
        kind: 'warning',
        title: 'Synchronisation Partielle',
        message: '0 élément synchronisé(s), mais 3 opération(s) en attente.',
      },
    ],
  ])('%j reports %j', (tally, report) => {
    expect(syncReport(tally)).toEqual(report);
  });
});
