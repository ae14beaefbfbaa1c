import { currentViewer, forViewer } from './viewer-fields';

describe('answers cut to what the user may see', () => {
  const noMargins = { canViewMargins: false };

  it.each([
    [
      'a product and its stock',
      { id: 1, prix_achat: 3, stock: { prix_achat: 3, quantite: 2 } },
      { id: 1, stock: { quantite: 2 } },
    ],
    [
      'a list of movements',
      [{ id: 1, prix_vente: 5, prix_achat: 3 }, { id: 2 }],
      [{ id: 1, prix_vente: 5 }, { id: 2 }],
    ],
    [
      'a valuation',
      { total_valeur_achat: 9, taux_marge_moyen: 12.5, total_valeur_vente: 20 },
      { total_valeur_vente: 20 },
    ],
    ['nothing hidden', { id: 1, nom: 'x' }, { id: 1, nom: 'x' }],
    ['plain values', 7, 7],
    ['null', null, null],
  ])('without can_view_margins: %s', (_case, answer, expected) => {
    const before = JSON.stringify(answer);
    expect(forViewer(answer, noMargins)).toEqual(expected);
    // The stored record is left as it was.
    expect(JSON.stringify(answer)).toBe(before);
  });

  it('hands back the very same answer when nothing is hidden, or to a user who sees margins', () => {
    const list = [{ id: 1, stock: { quantite: 2 } }];
    expect(forViewer(list, noMargins)).toBe(list);
    const costly = [{ id: 1, prix_achat: 3 }];
    expect(forViewer(costly, { canViewMargins: true })).toBe(costly);
  });

  it.each([
    ['admin', null, true],
    ['gestionnaire', { can_view_margins: true }, true],
    ['gestionnaire', { can_view_margins: false }, false],
    ['vendeur', { can_view_ca: true }, false],
    [null, null, false],
  ])('%s with %j sees margins: %s', (role, permissions, sees) => {
    localStorage.clear();
    if (role) localStorage.setItem('user_role', role);
    if (permissions) localStorage.setItem('user_permissions', JSON.stringify(permissions));
    expect(currentViewer().canViewMargins).toBe(sees);
  });
});
