import { movementLabel, signedMovement } from './movements';

describe('sheet movements', () => {
  it.each([
    ['ajout', 'Réapprovisionnement', '+3'],
    ['vente', 'Vente', '-3'],
    ['retour', 'Retour', '+3'],
    // Negative adjustments, outgoing transfers and trash losses are exits too.
    ['retrait', 'Sortie de stock', '-3'],
    ['inventaire', 'inventaire', '+3'],
  ])('%s', (type, label, signed) => {
    expect([movementLabel(type), signedMovement({ type, quantite: 3 })]).toEqual([label, signed]);
  });
});
