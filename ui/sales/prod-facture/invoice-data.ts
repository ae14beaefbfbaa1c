import { getPaymentLabel, paymentMethodOf } from './payment-label';

/** One line of the invoice as the service answers it. */
export interface InvoiceLineData {
  readonly nomProduit?: string | null;
  readonly quantite?: number | string | null;
  readonly prixUnitaire?: number | string | null;
  readonly montant?: number | string | null;
  readonly prixBase?: number | string | null;
  /** The line's total surplus (not per unit). */
  readonly surplus?: number | string | null;
}

/** The first element of GET /facture/{idVente}; any field may be missing. */
export interface InvoiceData {
  readonly produitAchat?: readonly InvoiceLineData[] | null;
  readonly nomClient?: string | null;
  readonly numeroClient?: string | null;
  readonly adresseClient?: string | null;
  readonly dateFacture?: string | null;
  readonly montant_total?: number | string | null;
  readonly montant_remis?: number | string | null;
  readonly surplus?: number | string | null;
  readonly montant_avance?: number | string | null;
  readonly montant_restant?: number | string | null;
  readonly moyen_paiement?: string | null;
  readonly statut?: string | null;
  readonly montant_recu?: number | string | null;
  readonly monnaie_rendue?: number | string | null;
  readonly nomCaissier?: string | null;
  readonly nomBoutique?: string | null;
  readonly adresseBoutique?: string | null;
  readonly telephoneBoutique?: string | null;
  readonly logo?: string | null;
  readonly descriptionFacture?: string | null;
  readonly nifBoutique?: string | null;
  readonly rccmBoutique?: string | null;
  readonly couleurPrincipale?: string | null;
  readonly couleurSecondaire?: string | null;
  readonly footerFacture?: string | null;
}

export interface InvoiceLine {
  readonly nomProduit: string;
  readonly quantite: number;
  readonly prixUnitaire: number;
  readonly montant: number;
  readonly prixBase: number;
  readonly surplus: number;
}

/** The invoice with every fallback applied, as the layouts read it. */
export interface Invoice {
  readonly number: string;
  readonly lines: readonly InvoiceLine[];
  /** The customer's name as recorded; each layout has its own stand-in. */
  readonly nomClient: string | null;
  readonly numeroClient: string;
  readonly adresseClient: string | null;
  readonly date: string;
  readonly day: string;
  readonly net: number;
  readonly discount: number;
  readonly surplus: number;
  readonly advance: number;
  readonly owed: number;
  /** Net plus discount: the lines' total, surpluses included. */
  readonly gross: number;
  readonly settledAmount: number;
  readonly settled: boolean;
  readonly paymentLabel: string;
  readonly received: number;
  readonly change: number;
  readonly cashier: string;
  readonly nomBoutique: string;
  readonly adresseBoutique: string;
  readonly telephoneBoutique: string;
  readonly logo: string | null;
  readonly slogan: string;
  readonly nif: string | null;
  readonly rccm: string | null;
  readonly couleurPrincipale: string;
  /** The shop name's colour: the main colour as recorded, else a dark slate. */
  readonly nameColour: string;
  readonly couleurSecondaire: string;
  readonly footer: string;
}

/** A number from the answer (numbers may travel as text); anything else is 0. */
export function amount(value: unknown): number {
  if (value === null || value === undefined || value === '') return 0;
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
}

function text(value: unknown): string | null {
  if (value === null || value === undefined) return null;
  const s = String(value).trim();
  return s === '' ? null : s;
}

const STAMP = /^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2}))?/;
const ZONED = /(?:Z|[+-]\d{2}:?\d{2})$/;

interface Stamp {
  readonly year: string;
  readonly month: string;
  readonly dayOfMonth: string;
  readonly hours: string;
  readonly minutes: string;
}

const two = (n: number) => String(n).padStart(2, '0');

/**
 * The parts of an invoice date. A plain "YYYY-MM-DD HH:MM" is the shop's own
 * clock and is shown as written; a zoned instant is shown in local time.
 */
function stampOf(value: string | null | undefined): Stamp | null {
  const raw = text(value);
  if (raw === null) return null;
  const plain = STAMP.exec(raw);
  if (plain && !ZONED.test(raw)) {
    return {
      year: plain[1],
      month: plain[2],
      dayOfMonth: plain[3],
      hours: plain[4] ?? '00',
      minutes: plain[5] ?? '00',
    };
  }
  const d = new Date(raw);
  if (Number.isNaN(d.getTime())) return null;
  return {
    year: String(d.getFullYear()),
    month: two(d.getMonth() + 1),
    dayOfMonth: two(d.getDate()),
    hours: two(d.getHours()),
    minutes: two(d.getMinutes()),
  };
}

/** dd/MM/yyyy HH:mm, or "" without a readable date. */
export function invoiceDateTime(value: string | null | undefined): string {
  const s = stampOf(value);
  return s ? `${s.dayOfMonth}/${s.month}/${s.year} ${s.hours}:${s.minutes}` : '';
}

/** dd/MM/yyyy, or "" without a readable date. */
export function invoiceDay(value: string | null | undefined): string {
  const s = stampOf(value);
  return s ? `${s.dayOfMonth}/${s.month}/${s.year}` : '';
}

/**
 * "FAC-<year of the invoice>-<id on 5 digits>"; a longer id is kept whole.
 * Without a readable date the current year stands in.
 */
export function invoiceNumber(
  dateFacture: string | null | undefined,
  id: string | number,
  now = new Date(),
): string {
  const year = stampOf(dateFacture)?.year ?? String(now.getFullYear());
  return `FAC-${year}-${String(id).padStart(5, '0')}`;
}

function lineOf(line: InvoiceLineData): InvoiceLine {
  return {
    nomProduit: text(line.nomProduit) ?? '',
    quantite: amount(line.quantite),
    prixUnitaire: amount(line.prixUnitaire),
    montant: amount(line.montant),
    prixBase: amount(line.prixBase),
    surplus: amount(line.surplus),
  };
}

/**
 * Cash received and change as the invoice may print them. On a credit sale
 * the only cash taken is the advance: a received amount above it was typed
 * before the cashier switched to credit and was never handed over.
 */
function cashTaken(
  data: InvoiceData,
  credit: boolean,
): { readonly received: number; readonly change: number } {
  const received = amount(data.montant_recu);
  if (!credit) return { received, change: amount(data.monnaie_rendue) };
  return { received: Math.max(0, Math.min(received, amount(data.montant_avance))), change: 0 };
}

/** The invoice of sale `id` from the service's data, fallbacks applied. */
export function invoiceFrom(data: InvoiceData, id: string | number): Invoice {
  const net = amount(data.montant_total);
  const discount = amount(data.montant_remis);
  const owed = amount(data.montant_restant);
  const method = paymentMethodOf(data);
  const { received, change } = cashTaken(
    data,
    method.trim().toLowerCase() === 'credit' || owed > 0,
  );
  return {
    number: invoiceNumber(data.dateFacture, id),
    lines: Array.isArray(data.produitAchat) ? data.produitAchat.map(lineOf) : [],
    nomClient: text(data.nomClient),
    numeroClient: text(data.numeroClient) ?? 'Non spécifié',
    adresseClient: text(data.adresseClient),
    date: invoiceDateTime(data.dateFacture),
    day: invoiceDay(data.dateFacture),
    net,
    discount,
    surplus: amount(data.surplus),
    advance: amount(data.montant_avance),
    owed,
    gross: net + discount,
    settledAmount: net - owed,
    settled: owed <= 0,
    paymentLabel: getPaymentLabel(method),
    received,
    change,
    cashier: text(data.nomCaissier) ?? 'Caissier',
    nomBoutique: text(data.nomBoutique) ?? 'Ma Boutique',
    adresseBoutique: text(data.adresseBoutique) ?? '-----',
    telephoneBoutique: text(data.telephoneBoutique) ?? '-----',
    logo: text(data.logo),
    slogan: text(data.descriptionFacture) ?? 'Gestion Commerciale & Comptabilité',
    nif: text(data.nifBoutique),
    rccm: text(data.rccmBoutique),
    couleurPrincipale: text(data.couleurPrincipale) ?? '#6b3afd',
    nameColour: text(data.couleurPrincipale) ?? '#0f172a',
    couleurSecondaire: text(data.couleurSecondaire) ?? '#d97706',
    footer: text(data.footerFacture) ?? 'Merci de votre visite !',
  };
}

/** The first element of the answer, or null when there is none. */
export function firstInvoice(answer: unknown): InvoiceData | null {
  const first = Array.isArray(answer) ? answer[0] : null;
  return first !== null && typeof first === 'object' ? (first as InvoiceData) : null;
}
