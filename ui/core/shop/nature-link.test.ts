import { natureLink, saleLink } from './nature-link';

describe('natureLink', () => {
  it.each([
    ['produits/list', null, '/produits/list'],
    ['/produits/list', undefined, '/produits/list'],
    ['produits/list', 'default', '/produits/list'],
    ['produits/list', 'carburant', '/carburant/produits/list'],
    ['/profils', 'vetement', '/vetement/profils'],
    ['carburant/gestion-pompes', 'carburant', '/carburant/gestion-pompes'],
    ['/carburant/gestion-pompes', 'carburant', '/carburant/gestion-pompes'],
    ['gestion-pompes', 'carburant', '/carburant/gestion-pompes'],
    ['produits/list', 'boulangerie', '/boulangerie/produits/list'],
  ])('%s with %s → %s', (path, slug, expected) => {
    expect(natureLink(path, slug)).toBe(expected);
  });

  it('builds the sale link from the same rule', () => {
    expect(saleLink('telephonie')).toBe('/telephonie/vente/create');
    expect(saleLink('default')).toBe('/vente/create');
  });
});
