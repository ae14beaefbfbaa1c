import { branchCopyText } from './branch-copy';

describe('branch copy', () => {
  it('copies a branch for the customer, with or without a price', () => {
    const b = {
      boutique_id: 2,
      nom: 'Annexe',
      adresse: 'Rue 12',
      telephone: '70 00 00 00',
      quantite: 8,
      prix_vente: 12500,
      en_stock: true,
      is_parent: false,
    };
    const text = branchCopyText('Savon', b).split('\n');
    expect(text[0]).toBe('Disponibilité Tobaro :');
    expect(text.slice(1, 6)).toEqual([
      'Produit : Savon',
      'Établissement : Annexe',
      'Adresse : Rue 12',
      'Téléphone : 70 00 00 00',
      'Stock disponible : 8',
    ]);
    expect(text[6]).toMatch(/^Prix unitaire : 12\s500 F$/);
    expect(branchCopyText('Savon', { ...b, prix_vente: null }).split('\n')[6]).toBe(
      'Prix unitaire : Non précisé',
    );
  });
});
