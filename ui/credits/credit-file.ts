/** A person named in an answer. */
export interface NamedUser {
  readonly name?: string | null;
}

/** Customer fields of a listed sale or a file. */
export interface CustomerFields {
  readonly nom?: string | null;
  readonly telephone?: string | null;
  readonly adresse?: string | null;
}

/** One row of GET /credits. */
export interface CreditRow {
  readonly id: number;
  readonly date_vente?: string | null;
  readonly client?: CustomerFields | null;
  readonly montant_total?: number | null;
  readonly montant_avance?: number | null;
  readonly montant_restant?: number | null;
}

/** A later payment of a credit file (the advance is not one). */
export interface CreditPayment {
  readonly id: number;
  readonly montant?: number | null;
  readonly date_paiement?: string | null;
  readonly mode_paiement?: string | null;
  readonly notes?: string | null;
  readonly user?: NamedUser | null;
}

export interface CreditFileLine {
  readonly produit?: {
    readonly id?: number | null;
    readonly nom?: string | null;
    readonly reference?: string | null;
    readonly image?: string | null;
    readonly categorie?: { readonly nom?: string | null } | null;
  } | null;
  readonly quantite?: number | null;
  readonly prix_unitaire?: number | null;
  readonly montant_total?: number | null;
}

export interface ShopBlock {
  readonly nom?: string | null;
  readonly description?: string | null;
  readonly adresse?: string | null;
  readonly telephone?: string | null;
  readonly email?: string | null;
  readonly nif?: string | null;
  readonly rccm?: string | null;
}

/** GET /credits/statement/{id}: a credit sale, a cash sale (delivery note) or a proforma. */
export interface CreditFile {
  readonly id: number;
  readonly date_vente?: string | null;
  readonly type_paiement?: string | null;
  readonly statut?: string | null;
  readonly montant_total?: number | null;
  readonly montant_avance?: number | null;
  readonly montant_restant?: number | null;
  readonly paiements_credit?: readonly CreditPayment[] | null;
  readonly detail_ventes?: readonly CreditFileLine[] | null;
  readonly client?: CustomerFields | null;
  readonly user?: NamedUser | null;
  readonly boutique?: ShopBlock | null;
}

/** One stock movement of a file (GET /credits/statement/{id}/history). */
export interface FileMovement {
  readonly date?: string | null;
  readonly created_at?: string | null;
  readonly type?: string | null;
  readonly produit?: { readonly nom?: string | null } | null;
  readonly description?: string | null;
  readonly user?: NamedUser | null;
  readonly quantite?: number | null;
}

/** What the detail view derives from a file. */
export interface CreditFigures {
  readonly proforma: boolean;
  readonly total: number;
  readonly remaining: number;
  readonly advance: number;
  /** Paid so far, the advance included. */
  readonly paid: number;
  /** Of the total, one decimal, within 0..100. */
  readonly percent: number;
  readonly settled: boolean;
  /** Paid after the sale. */
  readonly later: number;
  readonly hasPayments: boolean;
}

/** A number from an answer; anything else counts as 0. */
export function amountOf(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

export function isProformaFile(file: Pick<CreditFile, 'type_paiement' | 'statut'>): boolean {
  return file.type_paiement === 'proforma' || file.statut === 'proforma';
}

export function creditFigures(file: CreditFile): CreditFigures {
  const total = amountOf(file.montant_total);
  const remaining = amountOf(file.montant_restant);
  const advance = amountOf(file.montant_avance);
  const paid = Math.max(0, total - remaining);
  const percent =
    total > 0 ? Math.min(100, Math.max(0, Math.round((paid / total) * 1000) / 10)) : 0;
  return {
    proforma: isProformaFile(file),
    total,
    remaining,
    advance,
    paid,
    percent,
    settled: remaining <= 0,
    later: Math.max(0, paid - advance),
    hasPayments: (file.paiements_credit?.length ?? 0) > 0 || advance > 0,
  };
}

/** The one status badge of the file's head. */
export function statusBadge(f: CreditFigures): string {
  if (f.proforma) return ' Devis Pro-forma ';
  if (f.settled) return ' Soldé / Intégralement Réglé ';
  if (f.paid > 0) return ` Partiellement Réglé (${f.percent}%) `;
  return ' En Attente de Règlement ';
}

/** The payments tab counts the later payments, and the advance as one more. */
export function paymentsCount(file: CreditFile, f: CreditFigures): number {
  return (file.paiements_credit?.length ?? 0) + (f.advance > 0 ? 1 : 0);
}

/** A customer name the views show: "ANONYME" or nothing is a passer-by. */
export function isPasserBy(name: string | null | undefined): boolean {
  return !name || name.trim() === '' || name.trim().toUpperCase() === 'ANONYME';
}

/** The first letter of a name, in capitals ("?" without one). */
export function initialOf(name: string | null | undefined, fallback = '?'): string {
  const t = (name ?? '').trim();
  return t === '' ? fallback : t.charAt(0).toUpperCase();
}

/** A stock movement's kind as the traceability tab names it. */
export function movementKind(type: string | null | undefined): string {
  return type === 'ajout' ? 'Retour / Ajustement' : 'Sortie Vente';
}

/** Keeps only the rows whose customer matches; any part of "credit" keeps all. */
export function creditMatches(row: CreditRow, search: string): boolean {
  const text = search.toLowerCase();
  if ('credit'.includes(text)) return true;
  const name = (row.client?.nom ?? '').toLowerCase();
  const phone = row.client?.telephone ?? '';
  return name.includes(text) || phone.includes(text);
}
