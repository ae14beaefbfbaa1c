import type { Nature } from '../../core/shop/nature';
import {
  SHOP_DEFAULTS,
  defaultNatureId,
  newShopForm,
  shopFormFrom,
  shopInitials,
  firstTwoLetters,
  natureUnitsText,
} from './shop-form-values';
import type { ShopRecord } from './shop-record';

const general: Nature = {
  id: 8,
  name: 'Commerce Général',
  slug: 'default',
  config: { units: ['unité'] },
};
const tissus: Nature = {
  id: 3,
  name: 'Vêtements',
  slug: 'vetement',
  config: { units: ['mètre', 'pièce'] },
};
const quincaillerie: Nature = { id: 5, name: 'Quincaillerie', slug: 'quincaillerie' };

describe('the nature a new shop starts with', () => {
  it.each([
    ['the "default" nature wherever it stands', [tissus, general, quincaillerie], 8],
    ['the first nature when none is "default"', [quincaillerie, tissus], 5],
    ['nothing when there is no nature', [], null],
  ])('is %s', (_case, natures, expected) => {
    expect(defaultNatureId(natures)).toBe(expected);
    expect(newShopForm(natures).nature_id).toBe(expected);
  });

  it('comes with every default of a new shop', () => {
    expect(newShopForm([general])).toEqual({ ...SHOP_DEFAULTS, nature_id: 8 });
    expect(SHOP_DEFAULTS).toMatchObject({
      format_facture: 'A4',
      devise: 'FCFA',
      couleur_principale: '#6b3afd',
      couleur_secondaire: '#10b981',
      description_bordereau: 'BORDEREAU COMMERCIAL',
      description_recu: 'REÇU DE PAIEMENT',
    });
  });
});

describe('the form filled from a shop', () => {
  const stored: ShopRecord = {
    id: 4,
    nom: 'Annexe Tissus',
    telephone: '70 11 22 33',
    nature_id: 3,
    format_facture: '80mm',
    couleur_principale: '#e11d48',
    footer_recu: 'Merci, à bientôt.',
    // A value the service left out or sent as null takes its default.
    devise: null,
  };

  it('keeps what the shop holds and gives the default for what it lacks', () => {
    const form = shopFormFrom(stored, [general, tissus]);
    expect(form).toMatchObject({
      nom: 'Annexe Tissus',
      telephone: '70 11 22 33',
      format_facture: '80mm',
      couleur_principale: '#e11d48',
      footer_recu: 'Merci, à bientôt.',
      devise: 'FCFA',
      couleur_secondaire: '#10b981',
      description_bordereau: 'BORDEREAU COMMERCIAL',
      adresse: '',
      logo: '',
    });
  });

  it('keeps a text the owner emptied on purpose', () => {
    expect(
      shopFormFrom({ ...stored, description_facture: '' }, [general]).description_facture,
    ).toBe('');
  });

  it.each([
    ['its nature_id', { nature_id: 3, nature: quincaillerie }, 3],
    ["its nature's id without a nature_id", { nature_id: null, nature: quincaillerie }, 5],
    ['the first nature with neither', { nature_id: undefined, nature: null }, 8],
  ])('takes as nature %s', (_case, fields, expected) => {
    expect(shopFormFrom({ ...stored, ...fields }, [general, tissus]).nature_id).toBe(expected);
  });
});

describe('the letters that stand for a name', () => {
  it.each([
    ['Annexe Tissus', 'AN', 'AN'],
    ['  éco marché', 'ÉC', 'ÉC'],
    ['', '', 'BTQ'],
    [null, '', 'BTQ'],
    ['   ', '', 'BTQ'],
  ])('of %j are %j, and the preview shows %j', (name, letters, badge) => {
    expect(firstTwoLetters(name)).toBe(letters);
    expect(shopInitials(name)).toBe(badge);
  });
});

it('lists a nature\'s units joined by ", " and nothing when it has none', () => {
  expect(natureUnitsText(tissus)).toBe('mètre, pièce');
  expect(natureUnitsText(quincaillerie)).toBe('');
  expect(natureUnitsText(null)).toBe('');
});
