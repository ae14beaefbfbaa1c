import { isObject, numberOf, textOf } from '../../core/offline/offline-values';

/** One line of a recorded sale, as the history reads it. */
export interface HistoryLine {
  readonly id: number | string | null;
  readonly produitId: number | string | null;
  readonly nom: string;
  readonly quantite: number;
  /** Unit price charged (base + surplus per unit). */
  readonly prixUnitaire: number;
  readonly prixBase: number;
  /** Discount of the whole line, not per unit. */
  readonly remise: number;
  /** The line's total surplus. */
  readonly surplus: number;
  readonly surplusUnitaire: number;
}

/** One event of the tamper-evident sales journal, oldest first. */
export interface JournalEvent {
  readonly numero: number;
  readonly evenement: string;
  readonly date: string;
  readonly montant: number | null;
}

/** A history row made safe to read: every field the screen shows, with its fallback. */
export interface HistorySale {
  readonly id: number | string;
  /** A sale still on the device: its id is the offline id, the service does not know it yet. */
  readonly offline: boolean;
  readonly dateVente: string;
  /** The sale's instant in milliseconds, parsed once per load; NaN when unreadable. */
  readonly time: number;
  readonly seller: string | null;
  readonly clientNom: string | null;
  readonly clientTelephone: string | null;
  readonly montantTotal: number;
  readonly remise: number;
  readonly surplus: number;
  readonly statut: string;
  readonly typePaiement: string;
  readonly moyenPaiement: string;
  readonly lines: readonly HistoryLine[];
  /** Present only when the service sent it (the detail read). */
  readonly journal: readonly JournalEvent[] | null;
}

const DAY_TIME = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?$/;

/**
 * The instant of a sale date. A date without zone is a wall-clock time of
 * the shop and reads as local time; one with a zone is an instant.
 */
export function saleTime(text: string): number {
  const m = DAY_TIME.exec(text.trim());
  if (m) {
    const [, y, mo, d, h, mi, s] = m;
    return new Date(+y, +mo - 1, +d, h ? +h : 0, mi ? +mi : 0, s ? +s : 0).getTime();
  }
  const parsed = Date.parse(text);
  return Number.isFinite(parsed) ? parsed : Number.NaN;
}

function money(value: unknown): number {
  return numberOf(value) ?? 0;
}

function lineOf(raw: unknown): HistoryLine | null {
  if (!isObject(raw)) return null;
  const produit = isObject(raw['produit']) ? raw['produit'] : {};
  const prixUnitaire = money(raw['prix_unitaire']);
  const produitId = raw['produit_id'] ?? produit['id'] ?? null;
  return {
    id: (raw['id'] as number | string | null | undefined) ?? null,
    produitId: (produitId as number | string | null) ?? null,
    nom: textOf(produit['nom']) ?? textOf(raw['nomProduit']) ?? 'Article',
    quantite: money(raw['quantite']),
    prixUnitaire,
    prixBase: numberOf(raw['prix_base']) || prixUnitaire,
    remise: money(raw['remise']),
    surplus: money(raw['surplus']),
    surplusUnitaire: money(raw['surplus_unitaire']),
  };
}

function journalOf(raw: unknown): JournalEvent[] | null {
  if (!Array.isArray(raw)) return null;
  return raw.filter(isObject).map((e) => ({
    numero: money(e['numero']),
    evenement: textOf(e['evenement']) ?? '',
    date: textOf(e['date']) ?? '',
    montant: numberOf(e['montant']),
  }));
}

/** A row of the history answer, or null when it has no identifier. */
export function historySale(raw: unknown): HistorySale | null {
  if (!isObject(raw)) return null;
  const id = raw['id'];
  if (typeof id !== 'number' && (typeof id !== 'string' || id.trim() === '')) return null;
  const user = isObject(raw['user']) ? raw['user'] : {};
  const client = isObject(raw['client']) ? raw['client'] : {};
  const dateVente = textOf(raw['date_vente']) ?? textOf(raw['created_at']) ?? '';
  const lines = Array.isArray(raw['detail_ventes']) ? raw['detail_ventes'] : [];
  return {
    id,
    offline: raw['is_offline'] === true,
    dateVente,
    time: saleTime(dateVente),
    seller: textOf(user['name']),
    clientNom: textOf(raw['client_nom']) ?? textOf(client['nom']),
    clientTelephone: textOf(client['telephone']) ?? textOf(raw['client_numero']),
    montantTotal: money(raw['montant_total']),
    remise: money(raw['remise']),
    surplus: money(raw['surplus']),
    statut: textOf(raw['statut']) ?? '',
    typePaiement: textOf(raw['type_paiement']) ?? '',
    moyenPaiement: textOf(raw['moyen_paiement']) ?? '',
    lines: lines.map(lineOf).filter((l): l is HistoryLine => l !== null),
    journal: journalOf(raw['journal']),
  };
}

/** The rows of a list answer that can be shown, in their order. */
export function historySales(rows: readonly unknown[]): HistorySale[] {
  const out: HistorySale[] = [];
  for (const row of rows) {
    const sale = historySale(row);
    if (sale) out.push(sale);
  }
  return out;
}

/** A sale bought on credit: its correction lowers what the customer owes, not the till. */
export function isCreditSale(sale: HistorySale): boolean {
  return sale.typePaiement === 'credit' || sale.statut === 'credit';
}

/** The payment the history names: the method, else the payment type. */
export function paymentOf(sale: HistorySale): string {
  const m = sale.moyenPaiement || sale.typePaiement;
  return m === 'om' ? 'orange_money' : m;
}
