import type { Nature } from '../../core/shop/nature';
import type { ShopRecord } from './shop-record';

/** Every field the shop forms send, as they hold it. */
export interface ShopFormValue {
  nom: string;
  adresse: string;
  telephone: string;
  email: string;
  logo: string;
  nature_id: number | string | null;
  format_facture: string;
  devise: string;
  couleur_principale: string;
  couleur_secondaire: string;
  description_facture: string;
  description_bordereau: string;
  description_recu: string;
  footer_facture: string;
  footer_bordereau: string;
  footer_recu: string;
}

/** The values of a new shop, apart from its nature. */
export const SHOP_DEFAULTS: Omit<ShopFormValue, 'nature_id'> = Object.freeze({
  nom: '',
  adresse: '',
  telephone: '',
  email: '',
  logo: '',
  format_facture: 'A4',
  devise: 'FCFA',
  couleur_principale: '#6b3afd',
  couleur_secondaire: '#10b981',
  description_facture: 'Commerce Général & Vente au détail',
  description_bordereau: 'BORDEREAU COMMERCIAL',
  description_recu: 'REÇU DE PAIEMENT',
  footer_facture: 'Aucun échange ne sera accepté sans ce ticket de caisse original.',
  footer_bordereau: "Ce document est la propriété de l'établissement jusqu'au règlement intégral.",
  footer_recu: 'Merci pour votre confiance. Ce reçu fait foi de paiement.',
});

/** The nature a new shop starts with: the "default" one, else the first. */
export function defaultNatureId(natures: readonly Nature[]): number | string | null {
  return (natures.find((n) => n.slug === 'default') ?? natures[0])?.id ?? null;
}

/** A new shop's form. */
export function newShopForm(natures: readonly Nature[]): ShopFormValue {
  return { ...SHOP_DEFAULTS, nature_id: defaultNatureId(natures) };
}

function textOr(value: string | null | undefined, fallback: string): string {
  return value === null || value === undefined ? fallback : value;
}

/**
 * The form filled from a shop: a missing value takes its default; the nature
 * is the shop's `nature_id`, else its nature's id, else the first nature.
 */
export function shopFormFrom(shop: ShopRecord, natures: readonly Nature[]): ShopFormValue {
  const value = {} as Record<keyof typeof SHOP_DEFAULTS, string>;
  for (const key of Object.keys(SHOP_DEFAULTS) as (keyof typeof SHOP_DEFAULTS)[]) {
    value[key] = textOr(shop[key], SHOP_DEFAULTS[key]);
  }
  const natureId = shop.nature_id ?? shop.nature?.id ?? natures[0]?.id ?? null;
  return { ...value, nature_id: natureId };
}

/** The first two letters of a name, in upper case. */
export function firstTwoLetters(nom: string | null | undefined): string {
  return [...(nom ?? '').trim()].slice(0, 2).join('').toUpperCase();
}

/** What the preview's badge shows without a logo: the name's first two letters, else "BTQ". */
export function shopInitials(nom: string | null | undefined): string {
  return firstTwoLetters(nom) || 'BTQ';
}

/** The nature's units as the form lists them, or nothing. */
export function natureUnitsText(nature: Nature | null | undefined): string {
  const units = nature?.config?.units ?? [];
  return units.length > 0 ? units.join(', ') : '';
}
