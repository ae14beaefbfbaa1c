import { frMoney } from './history-format';
import { isCreditSale, type HistorySale } from './history-row';

/** Amounts past this lose whole francs in a double: refuse them rather than send a wrong sum. */
export class AmountOverflow extends Error {
  constructor() {
    super('Montant trop élevé');
  }
}

function checked(value: number): number {
  if (!Number.isFinite(value) || Math.abs(value) > Number.MAX_SAFE_INTEGER) {
    throw new AmountOverflow();
  }
  return value;
}

/** Binary noise of fractional quantities (2.5 m × 1 500 F) is kept out of the sums. */
function amount(value: number): number {
  return checked(Math.round(value * 1000) / 1000);
}

/** A line of the sale under correction. */
export interface ReturnLine {
  readonly produitId: number | string | null;
  readonly nom: string;
  readonly prixBase: number;
  readonly surplusUnitaire: number;
  /** The quantity sold when the correction opened: the most it may go back up to. */
  readonly initial: number;
  readonly quantite: number;
  readonly prixUnitaire: number;
  /** The whole line's discount. */
  readonly remise: number;
}

export interface ReturnState {
  readonly venteId: number | string;
  readonly credit: boolean;
  readonly clientNom: string | null;
  readonly lines: readonly ReturnLine[];
  readonly initialNet: number;
  /** The part of the total discount beyond the line discounts. */
  readonly extra: number;
}

export interface ReturnTotals {
  readonly gross: number;
  readonly discount: number;
  /** New gross − total discount, never below 0. */
  readonly net: number;
  readonly surplus: number;
  /** Initial net − new net: above 0 the customer gets money back. */
  readonly difference: number;
}

/** The correction as it opens: lines as sold, the extra discount worked out. */
export function startReturn(sale: HistorySale): ReturnState {
  const lines = sale.lines.map((l) => ({
    produitId: l.produitId,
    nom: l.nom,
    prixBase: l.prixBase,
    surplusUnitaire: l.surplusUnitaire,
    initial: l.quantite,
    quantite: l.quantite,
    prixUnitaire: l.prixUnitaire,
    remise: l.remise,
  }));
  const lineDiscounts = lines.reduce((sum, l) => amount(sum + l.remise), 0);
  return {
    venteId: sale.id,
    credit: isCreditSale(sale),
    clientNom: sale.clientNom,
    lines,
    initialNet: sale.montantTotal,
    extra: Math.max(0, amount(sale.remise - lineDiscounts)),
  };
}

/** Σ discount of the lines still sold. */
function keptLineDiscounts(lines: readonly ReturnLine[]): number {
  return lines.reduce((sum, l) => (l.quantite > 0 ? amount(sum + l.remise) : sum), 0);
}

export function lineAmount(line: ReturnLine): number {
  return amount(line.prixUnitaire * line.quantite - line.remise);
}

export function returnTotals(state: ReturnState): ReturnTotals {
  let gross = 0;
  let surplus = 0;
  for (const l of state.lines) {
    gross = amount(gross + amount(l.prixUnitaire * l.quantite));
    surplus = amount(surplus + amount(l.surplusUnitaire * l.quantite));
  }
  const discount = amount(keptLineDiscounts(state.lines) + state.extra);
  const net = Math.max(0, amount(gross - discount));
  return { gross, discount, net, surplus, difference: amount(state.initialNet - net) };
}

/** A change to the correction, and the warning the screen shows with it. */
export interface ReturnChange {
  readonly state: ReturnState;
  readonly warning?: string;
}

function withLine(state: ReturnState, index: number, patch: Partial<ReturnLine>): ReturnState {
  const line = state.lines[index];
  if (!line) return state;
  const next = { ...line, ...patch };
  // A line given back whole keeps no discount: nothing is sold to discount.
  if (next.quantite <= 0) Object.assign(next, { quantite: 0, remise: 0 });
  const lines = state.lines.slice();
  lines[index] = next;
  return { ...state, lines };
}

function numberTyped(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(String(value ?? '').replace(',', '.'));
  return Number.isFinite(n) ? n : 0;
}

/** A typed quantity: above the quantity sold goes back to it, negative or not a number is 0. */
export function typeQuantity(state: ReturnState, index: number, typed: unknown): ReturnChange {
  const line = state.lines[index];
  if (!line) return { state };
  const n = numberTyped(typed);
  if (n > line.initial) {
    return {
      state: withLine(state, index, { quantite: line.initial }),
      warning: `Maximum: ${line.initial}`,
    };
  }
  return { state: withLine(state, index, { quantite: Math.max(0, n) }) };
}

export function addOne(state: ReturnState, index: number): ReturnChange {
  const line = state.lines[index];
  if (!line) return { state };
  if (line.quantite + 1 > line.initial) {
    return { state, warning: `Quantité initiale maximale atteinte (${line.initial})` };
  }
  return { state: withLine(state, index, { quantite: line.quantite + 1 }) };
}

export function removeOne(state: ReturnState, index: number): ReturnChange {
  const line = state.lines[index];
  if (!line) return { state };
  return { state: withLine(state, index, { quantite: Math.max(0, line.quantite - 1) }) };
}

/** "Retourner la totalité en stock": the whole line back, its discount with it. */
export function returnWholeLine(state: ReturnState, index: number): ReturnState {
  return withLine(state, index, { quantite: 0, remise: 0 });
}

/** "Rétablir quantité initiale": sold again as before, the discount stays 0. */
export function restoreLine(state: ReturnState, index: number): ReturnState {
  const line = state.lines[index];
  return line ? withLine(state, index, { quantite: line.initial }) : state;
}

export function setUnitPrice(state: ReturnState, index: number, typed: unknown): ReturnState {
  return withLine(state, index, { prixUnitaire: Math.max(0, numberTyped(typed)) });
}

export function setLineDiscount(state: ReturnState, index: number, typed: unknown): ReturnState {
  const line = state.lines[index];
  if (!line || line.quantite <= 0) return state;
  return withLine(state, index, { remise: Math.max(0, numberTyped(typed)) });
}

/**
 * "Remise Globale" typed as V: the total discount becomes the larger of V
 * and the discounts of the lines still sold.
 */
export function setGlobalDiscount(state: ReturnState, typed: unknown): ReturnState {
  const v = Math.max(0, numberTyped(typed));
  return { ...state, extra: Math.max(0, amount(v - keptLineDiscounts(state.lines))) };
}

/** The units going back to stock on a line. */
export function returnedUnits(line: ReturnLine): number {
  return Math.round((line.initial - line.quantite) * 1000) / 1000;
}

/** What the ledger will do with the difference, in the screen's words. */
export interface ReturnImpact {
  readonly kind: 'remboursement' | 'complement' | 'aucun';
  readonly label: string;
  readonly amount: string;
  readonly note: string;
}

export function returnImpact(difference: number, credit: boolean): ReturnImpact {
  const account = credit ? '411 (Clients)' : '571 (Caisse)';
  if (difference > 0) {
    return {
      kind: 'remboursement',
      label: credit ? 'Réduction créance client :' : 'Remboursement client :',
      amount: ` -${frMoney(difference)} FCFA`,
      note: ` L'écriture de régularisation va débiter le compte 701 (et 7018) et créditer le compte ${account}. `,
    };
  }
  if (difference < 0) {
    return {
      kind: 'complement',
      label: 'Complément à encaisser :',
      amount: ` +${frMoney(-difference)} FCFA`,
      note: ` L'écriture de régularisation va créditer le compte 701 et débiter le compte ${account}. `,
    };
  }
  return {
    kind: 'aucun',
    label: '',
    amount: '',
    note: ' Aucune modification financière. Seuls les stocks ou libellés seront mis à jour. ',
  };
}

/** The body of POST /retourvente. */
export interface ReturnRecord {
  readonly vente_id: number | string;
  readonly produits: readonly {
    readonly produit: { readonly id: number | string | null };
    readonly quantite: number;
    readonly prix_unitaire: number;
    readonly remise: number;
  }[];
  /** The new GROSS: the discount is sent apart. */
  readonly montant_total: number;
  readonly remise: number;
  readonly date: string;
  /** Makes a resent correction apply once (see return-key). */
  readonly idempotency_key?: string;
}

/** Every line, in order, those brought to 0 included. */
export function returnRecord(state: ReturnState, now: Date): ReturnRecord {
  const totals = returnTotals(state);
  return {
    vente_id: state.venteId,
    produits: state.lines.map((l) => ({
      produit: { id: l.produitId },
      quantite: l.quantite,
      prix_unitaire: l.prixUnitaire,
      remise: l.quantite > 0 ? l.remise : 0,
    })),
    montant_total: totals.gross,
    remise: totals.discount,
    date: now.toISOString(),
  };
}
