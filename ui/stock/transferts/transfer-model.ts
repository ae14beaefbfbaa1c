import { numberOrNull, stockQuantity, type ProductRecord } from '../../shared/product-record';

export interface ShopCard {
  readonly id?: number;
  readonly nom?: string | null;
  readonly adresse?: string | null;
  readonly telephone?: string | null;
}

export interface TransferDetail {
  readonly produit_id: number;
  readonly produit?: { readonly nom?: string | null; readonly reference?: string | null } | null;
  readonly quantite: number;
  readonly prix_achat?: number | null;
  readonly prix_vente?: number | null;
}

export interface Transfer {
  readonly id: number;
  readonly numero_transfert: string;
  readonly date_transfert: string;
  readonly direction: 'sortant' | 'entrant';
  readonly boutique_source?: ShopCard | null;
  readonly boutique_dest?: ShopCard | null;
  readonly auteur?: { readonly name?: string | null } | null;
  readonly note?: string | null;
  readonly total_articles?: number | null;
  readonly total_quantite?: number | null;
  readonly valeur_totale?: number | null;
  readonly details?: readonly TransferDetail[];
}

export interface TransferRequest {
  readonly boutique_dest_id: number;
  readonly note: string | null;
  readonly articles: readonly { readonly produit_id: number; readonly quantite: number }[];
  /** The till's retry key: a request sent again records nothing twice. */
  readonly offline_id: string;
}

/** One line of the creation dialog (not sent as such). */
export interface TransferLine {
  readonly product: ProductRecord | null;
  readonly quantite: number;
  readonly stock_disponible: number;
  readonly prix_achat: number;
  readonly prix_vente: number;
}

export const EMPTY_LINE: TransferLine = {
  product: null,
  quantite: 1,
  stock_disponible: 0,
  prix_achat: 0,
  prix_vente: 0,
};

/** A line after a product is chosen: its stock and prices; the quantity capped by the stock. */
export function withProduct(line: TransferLine, product: ProductRecord | null): TransferLine {
  if (product === null)
    return { ...line, product: null, stock_disponible: 0, prix_achat: 0, prix_vente: 0 };
  const available = stockQuantity(product);
  return {
    product,
    stock_disponible: available,
    prix_achat: numberOrNull(product.stock?.prix_achat) ?? numberOrNull(product.prix_master) ?? 0,
    prix_vente: numberOrNull(product.stock?.prix_vente) ?? numberOrNull(product.prix_detail) ?? 0,
    quantite: line.quantite > available ? Math.max(1, available) : line.quantite,
  };
}

function filled(line: TransferLine): boolean {
  return line.product !== null && line.quantite > 0;
}

export interface Recap {
  readonly references: number;
  readonly volume: number;
  readonly valeur: number;
}

export function recap(lines: readonly TransferLine[]): Recap {
  let references = 0;
  let volume = 0;
  let valeur = 0;
  for (const l of lines) {
    if (l.product === null) continue;
    volume += l.quantite || 0;
    if (l.quantite > 0) {
      references++;
      valeur += l.quantite * l.prix_achat;
    }
  }
  return { references, volume, valeur };
}

export type TransferCheck =
  | { readonly ok: true; readonly body: Omit<TransferRequest, 'offline_id'> }
  | {
      readonly ok: false;
      readonly level: 'warning' | 'error';
      readonly title: string;
      readonly message: string;
    };

/** The checks of "Valider le Transfert", in order; lines without product or quantity are left out. */
export function checkTransfer(
  destination: number | null,
  lines: readonly TransferLine[],
  note: string,
): TransferCheck {
  if (destination === null) {
    return {
      ok: false,
      level: 'warning',
      title: 'Validation',
      message: 'Veuillez sélectionner la boutique de destination.',
    };
  }
  const kept = lines.filter(filled);
  if (kept.length === 0) {
    return {
      ok: false,
      level: 'warning',
      title: 'Validation',
      message: 'Veuillez ajouter au moins un produit avec une quantité valide.',
    };
  }
  for (const l of kept) {
    if (l.quantite > l.stock_disponible) {
      const name = l.product?.nom || `Article #${l.product?.id}`;
      return {
        ok: false,
        level: 'error',
        title: 'Erreur de Stock',
        message: `Stock insuffisant pour '${name}'. Disponible : ${l.stock_disponible}, demandé : ${l.quantite}.`,
      };
    }
  }
  return {
    ok: true,
    body: {
      boutique_dest_id: destination,
      note: note.trim() === '' ? null : note,
      articles: kept.map((l) => ({ produit_id: l.product!.id, quantite: l.quantite })),
    },
  };
}

export type DirectionFilter = 'tous' | 'sortant' | 'entrant';

/** The transfers shown: by direction, then by the trimmed lower-cased search text. */
export function filterTransfers(
  list: readonly Transfer[],
  direction: DirectionFilter,
  text: string,
): Transfer[] {
  const needle = text.trim().toLowerCase();
  return list.filter((t) => {
    if (direction !== 'tous' && t.direction !== direction) return false;
    if (needle === '') return true;
    return [
      t.numero_transfert,
      t.boutique_source?.nom,
      t.boutique_dest?.nom,
      t.auteur?.name,
      t.note,
    ].some((v) => (v ?? '').toLowerCase().includes(needle));
  });
}

export interface Figures {
  readonly count: number;
  readonly units: number;
  readonly value: number;
}

export function figures(list: readonly Transfer[]): Figures {
  let units = 0;
  let value = 0;
  for (const t of list) {
    units += numberOrNull(t.total_quantite) ?? 0;
    value += numberOrNull(t.valeur_totale) ?? 0;
  }
  return { count: list.length, units, value };
}

/** "Articles" column: the total, else the number of lines, else 1. */
export function articleCount(t: Transfer): number {
  return numberOrNull(t.total_articles) ?? t.details?.length ?? 1;
}

/** The other shop of a row, as the list shows it. */
export function associatedShop(t: Transfer): { label: string; nom: string; telephone: string } {
  if (t.direction === 'sortant') {
    return {
      label: 'Vers :',
      nom: t.boutique_dest?.nom || 'Autre Boutique',
      telephone: t.boutique_dest?.telephone || '',
    };
  }
  return {
    label: 'De :',
    nom: t.boutique_source?.nom || 'Boutique Source',
    telephone: t.boutique_source?.telephone || '',
  };
}

/** A destination option: the name, "— " and the address, the telephone in brackets. */
export function shopOption(s: ShopCard): string {
  let text = s.nom ?? '';
  if (s.adresse) text += ` — ${s.adresse}`;
  if (s.telephone) text += ` (${s.telephone})`;
  return text;
}

/** dd/MM/yyyy HH:mm of a service instant, in the device's time. */
export function documentDate(value: string): { day: string; time: string } {
  const d = new Date(value);
  if (Number.isNaN(d.getTime())) return { day: value, time: '' };
  const two = (n: number) => String(n).padStart(2, '0');
  return {
    day: `${two(d.getDate())}/${two(d.getMonth() + 1)}/${d.getFullYear()}`,
    time: `${two(d.getHours())}:${two(d.getMinutes())}`,
  };
}

/** A fresh retry key for one transfer request. */
export function transferKey(random: () => number = Math.random): string {
  return `trf_${Date.now().toString(36)}_${Math.floor(random() * 1e12).toString(36)}`;
}
