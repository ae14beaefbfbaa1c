import { amountOf } from './books';

interface Priced {
  readonly prix_vente?: number | null;
  readonly prix_achat?: number | null;
}

export interface TransactionLine extends Priced {
  readonly produit?: {
    readonly reference?: string | null;
    readonly nom?: string | null;
    readonly image?: string | null;
    readonly stock?: Priced | null;
  } | null;
  readonly description?: string | null;
  readonly quantite?: number;
  readonly remise?: number;
  readonly surplus?: number;
  readonly total?: number;
}

/** One element of the movement journal: a sale or return, a payment, or a stock movement. */
export interface MovementItem extends Priced {
  readonly isGroup?: boolean;
  readonly isReturn?: boolean;
  readonly type?: string;
  readonly id?: number;
  readonly vente_id?: number | string;
  readonly date?: string;
  readonly date_paiement?: string;
  readonly created_at?: string;
  readonly description?: string | null;
  readonly user?: { readonly name?: string | null } | null;
  readonly totalQuantite?: number;
  readonly totalRemise?: number;
  readonly totalSurplus?: number;
  readonly impactNet?: number;
  readonly items?: readonly TransactionLine[];
  readonly mode_paiement?: string;
  readonly montant?: number;
  readonly vente?: { readonly statut?: string; readonly client?: { nom?: string } | null } | null;
  readonly produit?: {
    readonly image?: string | null;
    readonly nom?: string | null;
    readonly reference?: string | null;
    readonly categorie?: { nom?: string } | null;
    readonly stock?: Priced | null;
  } | null;
  readonly quantite?: number;
  readonly remise?: number;
  readonly surplus?: number;
}

export interface MovementStats {
  readonly totalEntrees?: number;
  readonly totalSorties?: number;
  readonly valeurAchatEntrante?: number;
  readonly valeurVenteSortante?: number;
  readonly beneficeTheorique?: number;
  readonly totalSurplus?: number;
  readonly recettesCredit?: number;
}

export interface MovementJournal {
  readonly items?: readonly MovementItem[];
  readonly stats?: MovementStats | null;
  readonly boutique?: { id?: number; nom?: string; adresse?: string; telephone?: string } | null;
}

export type FlowKind = '' | 'ajout' | 'retrait';

type DateKey = 'date' | 'date_paiement' | 'created_at';

function instant(item: MovementItem, keys: readonly DateKey[]): number | null {
  for (const key of keys) {
    const raw = item[key];
    if (typeof raw === 'string' && raw.trim() !== '') {
      const t = Date.parse(raw.includes('T') || raw.length <= 10 ? raw : raw.replace(' ', 'T'));
      return Number.isNaN(t) ? null : t;
    }
  }
  return null;
}

/**
 * Newest first by the first date field present; items without a readable
 * date keep their order, after the dated ones.
 */
export function newestFirst(
  items: readonly MovementItem[],
  keys: readonly DateKey[],
): MovementItem[] {
  const dated: { item: MovementItem; t: number }[] = [];
  const undated: MovementItem[] = [];
  for (const item of items) {
    const t = instant(item, keys);
    if (t === null) undated.push(item);
    else dated.push({ item, t });
  }
  dated.sort((a, b) => b.t - a.t);
  return [...dated.map((d) => d.item), ...undated];
}

/** The order of a fresh load. */
export const LOAD_ORDER: readonly DateKey[] = ['date', 'date_paiement', 'created_at'];
/** The order of a filtered view. */
export const VIEW_ORDER: readonly DateKey[] = ['created_at', 'date_paiement', 'date'];

/**
 * The items of one kind of flow (all for ""), then those whose product,
 * description, reference, user or sale number holds the search text.
 */
export function filterMovements(
  items: readonly MovementItem[],
  kind: FlowKind,
  search: string,
): MovementItem[] {
  const needle = search.trim().toLowerCase();
  const kept = items.filter((item) => {
    if (kind !== '' && item.type !== kind) return false;
    if (needle === '') return true;
    const fields = [
      item.produit?.nom,
      item.description,
      item.produit?.reference,
      item.user?.name,
      item.vente_id === undefined || item.vente_id === null ? '' : String(item.vente_id),
    ];
    return fields.some((f) => typeof f === 'string' && f.toLowerCase().includes(needle));
  });
  return newestFirst(kept, VIEW_ORDER);
}

/** An id on at least four digits: 42 → "0042". */
export function padded(id: unknown): string {
  return String(id ?? '').padStart(4, '0');
}

/** "TRANS-0042" or "RET-0042", "PAY-0007", "MOV-0123". */
export function movementReference(item: MovementItem): string {
  if (item.isGroup) return `${item.isReturn ? 'RET' : 'TRANS'}-${padded(item.vente_id)}`;
  if (item.type === 'paiement') return `PAY-${padded(item.id)}`;
  return `MOV-${padded(item.id)}`;
}

function firstPrice(...values: (number | null | undefined)[]): number {
  for (const v of values) {
    if (v !== null && v !== undefined && Number.isFinite(Number(v))) return Number(v);
  }
  return 0;
}

/** A transaction line's unit price: its own, else the product's stock price. */
export function lineUnitPrice(line: TransactionLine): number {
  return firstPrice(line.prix_vente || null, line.produit?.stock?.prix_vente);
}

/** quantity × (sale − purchase), each price from the line, else the product's stock, else 0; negated for a return. */
export function lineMargin(line: TransactionLine, isReturn: boolean): number {
  const sale = firstPrice(line.prix_vente, line.produit?.stock?.prix_vente);
  const cost = firstPrice(line.prix_achat, line.produit?.stock?.prix_achat);
  const margin = amountOf(line.quantite) * (sale - cost);
  return isReturn ? -margin : margin;
}

/** A stock movement's unit value and its label ("P. Vente" for an exit, "P. Achat" for an entry). */
export function movementUnitValue(item: MovementItem): { value: number; label: string } {
  const exit = item.type === 'retrait';
  const fallback = exit ? item.produit?.stock?.prix_vente : item.produit?.stock?.prix_achat;
  return {
    value: firstPrice(item.prix_vente || null, item.prix_achat || null, fallback),
    label: exit ? 'P. Vente' : 'P. Achat',
  };
}

/** The label of a transaction's impact. */
export function impactLabel(item: MovementItem): 'Déficit Net' | 'Bénéfice Net' {
  return item.isReturn || amountOf(item.impactNet) < 0 ? 'Déficit Net' : 'Bénéfice Net';
}

/** "Inventaire_<start|tous>_<end>.pdf". */
export function inventoryFileName(start: string, end: string): string {
  return `Inventaire_${start || 'tous'}_${end}.pdf`;
}

export function flowLabel(kind: FlowKind): string {
  if (kind === 'ajout') return 'Entrées uniquement';
  if (kind === 'retrait') return 'Sorties uniquement';
  return 'Tous les flux';
}
