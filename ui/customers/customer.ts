import { grouped } from '../shared/amounts';

/** A customer of the shop, with what the service computes over its sales. */
export interface Customer {
  readonly id: number;
  readonly nom: string;
  readonly telephone?: string | null;
  readonly email?: string | null;
  readonly adresse?: string | null;
  readonly plafond_credit?: number | null;
  readonly nif?: string | null;
  readonly rccm?: string | null;
  readonly notes?: string | null;
  readonly created_at?: string | null;
  readonly total_achats?: number | null;
  readonly nb_achats?: number | null;
  readonly total_dette?: number | null;
  readonly has_overdue?: boolean | null;
  readonly max_days_overdue?: number | null;
  readonly points_fidelite?: number | null;
  readonly tier?: string | null;
  readonly tier_color?: string | null;
  readonly panier_moyen?: number | null;
}

export interface ProfileSale {
  readonly id: number;
  readonly date_vente?: string | null;
  readonly type_paiement?: string | null;
  readonly montant_total?: number | null;
  readonly montant_restant?: number | null;
  readonly statut?: string | null;
  readonly date_echeance?: string | null;
}

export interface ProfilePayment {
  readonly date_paiement?: string | null;
  readonly montant?: number | null;
  readonly mode_paiement?: string | null;
  readonly user?: { readonly name?: string | null } | null;
  readonly notes?: string | null;
}

/** The 360° profile of one customer. */
export interface CustomerProfile {
  readonly client: Customer | null;
  readonly aging: { readonly current: number; readonly days30_60: number; readonly over60: number };
  readonly ventes: readonly ProfileSale[];
  readonly paiements: readonly ProfilePayment[];
  readonly whatsapp_link: string | null;
  readonly whatsapp_message: string | null;
}

/** One entry of the loyalty ranking. */
export interface RankedCustomer {
  readonly rank?: number | null;
  readonly nom?: string | null;
  readonly telephone?: string | null;
  readonly tier?: string | null;
  readonly nb_achats?: number | null;
  readonly total_achats?: number | null;
  readonly points_fidelite?: number | null;
}

/** The body of a creation or an update. */
export interface CustomerForm {
  id: number | null;
  nom: string;
  telephone: string;
  email: string;
  adresse: string;
  plafond_credit: number | null;
  nif: string;
  rccm: string;
  notes: string;
}

export type CustomerFilter = 'all' | 'debtors' | 'overdue' | 'vip';

export const NEUTRAL_COLOUR = '#64748b';

const TIER_COLOURS: Readonly<Record<string, string>> = {
  'VIP Platine': '#8b5cf6',
  'VIP Or': '#f59e0b',
  Argent: '#3b82f6',
  Bronze: '#d97706',
};

/** A figure of an answer: a finite number, else 0. */
export function num(v: unknown): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : 0;
}
const text = (v: unknown): string => (typeof v === 'string' ? v : '');

/** The tier's own colour on the ranking screen. */
export function tierColour(tier: string | null | undefined): string {
  return TIER_COLOURS[tier ?? ''] ?? NEUTRAL_COLOUR;
}

/** The colour a list row carries: the record's own, else the neutral one. */
export function rowColour(c: Pick<Customer, 'tier_color'>): string {
  const own = (c.tier_color ?? '').trim();
  return /^#[0-9a-fA-F]{6}$/.test(own) ? own : NEUTRAL_COLOUR;
}

export function tierLabel(tier: string | null | undefined): string {
  return tier && tier.trim() !== '' ? tier : 'Standard';
}

/** The first two letters of a name, in capitals. */
export function initials(name: string | null | undefined): string {
  return (name ?? '').trim().slice(0, 2).toUpperCase();
}

const isVip = (c: Customer) => c.tier === 'VIP Platine' || c.tier === 'VIP Or';

export function passesFilter(c: Customer, filter: CustomerFilter): boolean {
  switch (filter) {
    case 'debtors':
      return num(c.total_dette) > 0;
    case 'overdue':
      return c.has_overdue === true;
    case 'vip':
      return isVip(c);
    default:
      return true;
  }
}

/** The customers shown: the filter, then the search over name, phone, e-mail, address and tier. */
export function shownCustomers(
  all: readonly Customer[],
  filter: CustomerFilter,
  search: string,
): Customer[] {
  const wanted = search.trim().toLowerCase();
  return all.filter((c) => {
    if (!passesFilter(c, filter)) return false;
    if (wanted === '') return true;
    return [c.nom, c.telephone, c.email, c.adresse, c.tier].some((f) =>
      text(f).toLowerCase().includes(wanted),
    );
  });
}

export interface PortfolioTotals {
  readonly count: number;
  readonly sales: number;
  readonly debt: number;
  readonly overdue: number;
}

/** The four figures over every loaded customer. */
export function portfolioTotals(all: readonly Customer[]): PortfolioTotals {
  let sales = 0;
  let debt = 0;
  let overdue = 0;
  for (const c of all) {
    sales += num(c.total_achats);
    debt += num(c.total_dette);
    if (c.has_overdue === true) overdue += 1;
  }
  return { count: all.length, sales, debt, overdue };
}

/** The answer of GET /clients/{id}; missing parts are empty. */
export function profileOf(answer: unknown): CustomerProfile {
  const a = (answer !== null && typeof answer === 'object' ? answer : {}) as Record<
    string,
    unknown
  >;
  const aging = (a['aging'] !== null && typeof a['aging'] === 'object' ? a['aging'] : {}) as Record<
    string,
    unknown
  >;
  const client = a['client'];
  return {
    client: client !== null && typeof client === 'object' ? (client as Customer) : null,
    aging: {
      current: num(aging['current']),
      days30_60: num(aging['days30_60']),
      over60: num(aging['over60']),
    },
    ventes: Array.isArray(a['ventes']) ? (a['ventes'] as ProfileSale[]) : [],
    paiements: Array.isArray(a['paiements']) ? (a['paiements'] as ProfilePayment[]) : [],
    whatsapp_link: text(a['whatsapp_link']) || null,
    whatsapp_message: text(a['whatsapp_message']) || null,
  };
}

/** The credit sales still owing something: the invoices a reminder lists. */
export function unpaidCreditSales(p: CustomerProfile): ProfileSale[] {
  return p.ventes.filter((v) => v.type_paiement === 'credit' && num(v.montant_restant) > 0);
}

/** The number the messaging service dials: digits only, a local 8-digit number gets 223 in front. */
export function whatsappNumber(telephone: string | null | undefined): string {
  const digits = (telephone ?? '').replace(/\D/g, '');
  return digits.length === 8 ? `223${digits}` : digits;
}

/** The reminder letter when the service gives none. */
export function defaultDunningText(
  c: Pick<Customer, 'nom' | 'total_dette'>,
  shopName: string | null | undefined,
): string {
  const shop = shopName && shopName.trim() !== '' ? shopName : 'Notre Boutique';
  const amount = `${grouped(num(c.total_dette))} FCFA`;
  return [
    `Bonjour M/Mme ${c.nom ?? ''},`,
    '',
    `Sauf erreur de notre part, votre compte présente un solde débiteur total en cours de *${amount}* auprès de *${shop}*.`,
    '',
    'Merci de bien vouloir passer régulariser ce montant à votre convenance.',
    '',
    'Cordialement,',
    `*${shop}*`,
  ].join('\n');
}

/** An empty creation form. */
export function blankForm(): CustomerForm {
  return {
    id: null,
    nom: '',
    telephone: '',
    email: '',
    adresse: '',
    plafond_credit: null,
    nif: '',
    rccm: '',
    notes: '',
  };
}

/** The edit form of a row: empty texts for missing ones, no ceiling for a missing or zero one. */
export function formOf(c: Customer): CustomerForm {
  const ceiling = num(c.plafond_credit);
  return {
    id: c.id,
    nom: text(c.nom),
    telephone: text(c.telephone),
    email: text(c.email),
    adresse: text(c.adresse),
    plafond_credit: ceiling > 0 ? ceiling : null,
    nif: text(c.nif),
    rccm: text(c.rccm),
    notes: text(c.notes),
  };
}

/** The width of a ranking bar, in percent: 100 for the first, 9 less per place, never under 10. */
export function rankingBar(index: number): number {
  return Math.max(100 - 9 * index, 10);
}

/** The ranking read with a non-list as empty. */
export function rankingOf(answer: unknown): RankedCustomer[] {
  return Array.isArray(answer) ? (answer as RankedCustomer[]) : [];
}
