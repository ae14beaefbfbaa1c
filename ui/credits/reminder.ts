import { grouped } from '../shared/amounts';
import { dayText } from '../shared/dates';

/** An open invoice of a debtor. */
export interface DebtorInvoice {
  readonly id: number;
  readonly date_vente?: string | null;
  readonly date_echeance?: string | null;
  readonly days?: number | null;
  readonly montant_formate?: string | null;
}

export interface Debtor {
  readonly nom?: string | null;
  readonly telephone?: string | null;
  readonly clean_tel?: string | null;
  readonly total_dette?: number | null;
  readonly current?: number | null;
  readonly days30_60?: number | null;
  readonly over60?: number | null;
  readonly max_days?: number | null;
  readonly ventes_count?: number | null;
  readonly whatsapp_message?: string | null;
  readonly factures?: readonly DebtorInvoice[] | null;
}

export interface AgingBalance {
  readonly total_receivables: number;
  readonly total_current: number;
  readonly total_30_60: number;
  readonly total_over_60: number;
  readonly debtors_count: number;
  readonly debtors: readonly Debtor[];
}

const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/** The answer of GET /clients/aging-balance; a missing one is all zeros and no debtor. */
export function agingBalanceOf(answer: unknown): AgingBalance {
  const a = (answer !== null && typeof answer === 'object' ? answer : {}) as Record<
    string,
    unknown
  >;
  return {
    total_receivables: num(a['total_receivables']),
    total_current: num(a['total_current']),
    total_30_60: num(a['total_30_60']),
    total_over_60: num(a['total_over_60']),
    debtors_count: num(a['debtors_count']),
    debtors: Array.isArray(a['debtors']) ? (a['debtors'] as Debtor[]) : [],
  };
}

/** The filters of the debtor list. */
export type AgeFilter = 'all' | 'current' | 'd30_60' | 'over60';

export function debtorMatches(d: Debtor, filter: AgeFilter, search: string): boolean {
  if (filter === 'current' && !(num(d.current) > 0)) return false;
  if (filter === 'd30_60' && !(num(d.days30_60) > 0)) return false;
  if (filter === 'over60' && !(num(d.over60) > 0)) return false;
  const text = search.trim().toLowerCase();
  if (text === '') return true;
  return (d.nom ?? '').toLowerCase().includes(text) || (d.telephone ?? '').includes(text);
}

/** How late the oldest debt is: graded above 60 days, above 30, else. */
export function lateness(days: number | null | undefined): 'critique' | 'vigilance' | 'normal' {
  const n = num(days);
  if (n > 60) return 'critique';
  if (n > 30) return 'vigilance';
  return 'normal';
}

/** The first two letters of a name, in capitals. */
export function debtorInitials(name: string | null | undefined): string {
  return (name ?? '').trim().slice(0, 2).toUpperCase();
}

/** A date as dd/MM/yyyy, else as it came. */
export function dayOr(value: string | null | undefined): string {
  return dayText(value) || (value ?? '');
}

/** The reminder text: the service's own when it gives one, else the shop's standard letter. */
export function reminderMessage(debtor: Debtor, shopName: string | null | undefined): string {
  if (debtor.whatsapp_message) return debtor.whatsapp_message;
  const shop = shopName && shopName.trim() !== '' ? shopName : 'Notre Boutique';
  const debt = `${grouped(num(debtor.total_dette))} FCFA`;
  const lines = [
    `Bonjour M/Mme ${debtor.nom ?? ''},`,
    '',
    `Sauf erreur de notre part, votre compte client présente un solde débiteur total en cours de *${debt}* auprès de *${shop}*.`,
  ];
  const invoices = debtor.factures ?? [];
  if (invoices.length > 0) {
    lines.push('', '*Détail des factures :*');
    for (const f of invoices) {
      lines.push(
        `📋 Facture #FAC-${f.id} du ${dayOr(f.date_vente)} (Échéance : ${dayOr(f.date_echeance)}) : ${f.montant_formate ?? ''}`,
      );
    }
  }
  lines.push(
    '',
    'Merci de bien vouloir passer régulariser ce montant à votre convenance.',
    '',
    'Cordialement,',
    `*${shop}*`,
  );
  return lines.join('\n');
}

/** The messaging service's click-to-chat address for this number and text. */
export function reminderLink(cleanTel: string, text: string): string {
  return `https://wa.me/${encodeURIComponent(cleanTel)}?text=${encodeURIComponent(text)}`;
}
