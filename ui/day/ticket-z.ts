import { grouped } from '../shared/amounts';
import { figure } from './billetage';
import type { TicketZ } from './day-shapes';

/** One line of a printed ticket: a label and its amount. */
export interface TicketLine {
  readonly label: string;
  readonly value: string;
  readonly strong?: boolean;
}

const francs = (n: unknown) => `${grouped(figure(n))} F`;
const plusFrancs = (n: unknown) => (figure(n) > 0 ? `+${francs(n)}` : francs(n));

/** Who closed, whether the answer names them as text or as `{ name }`. */
export function closerName(value: unknown): string {
  if (typeof value === 'string') return value;
  const name = (value as { name?: unknown } | null)?.name;
  return typeof name === 'string' ? name : '';
}

const text = (v: unknown) => (typeof v === 'string' ? v.trim() : '');

/** The Ticket Z of the closing screen, line by line. */
export interface ClosingTicket {
  readonly shop: string;
  readonly address: string;
  readonly phone: string;
  readonly date: string;
  readonly time: string;
  readonly operator: string;
  readonly cash: readonly TicketLine[];
  readonly others: readonly TicketLine[];
  readonly summary: readonly TicketLine[];
  readonly sales: number;
  readonly notes: string;
}

/**
 * The closing screen's ticket. Lines for installments, card takings and
 * credit sales only print when there were some: a day without them reads
 * shorter rather than full of zeros.
 */
export function closingTicket(t: TicketZ): ClosingTicket {
  const cash: TicketLine[] = [
    { label: 'Fond de caisse :', value: francs(t.fond_de_caisse) },
    { label: 'Ventes espèces :', value: `+ ${francs(t.ventes_especes)}` },
  ];
  if (figure(t.recouvrements_especes) > 0)
    cash.push({ label: 'Recouvrement créances :', value: `+ ${francs(t.recouvrements_especes)}` });
  cash.push(
    { label: 'Dépenses espèces :', value: `- ${francs(t.depenses_especes)}` },
    { label: 'Solde Théorique :', value: francs(t.solde_theorique), strong: true },
    { label: 'Espèces Réelles :', value: francs(t.especes_physique), strong: true },
    { label: 'ÉCART DE CAISSE :', value: plusFrancs(t.ecart_caisse), strong: true },
  );
  const others: TicketLine[] = [{ label: 'Mobile Money :', value: francs(t.mobile_money) }];
  if (figure(t.carte_bancaire) > 0)
    others.push({ label: 'Carte / Chèque / Vir. :', value: francs(t.carte_bancaire) });
  if (figure(t.ventes_credit) > 0)
    others.push({ label: 'Ventes à crédit :', value: francs(t.ventes_credit) });
  return {
    shop: text(t.boutique?.nom) || 'TOBARO COMMERCE',
    address: text(t.boutique?.adresse) || 'Bamako',
    phone: text(t.boutique?.telephone) || '---',
    date: text(t.date),
    time: text(t.heure_cloture),
    operator: closerName(t.cloture_par),
    cash,
    others,
    summary: [
      { label: "Chiffre d'Affaires Net :", value: francs(t.total_ventes_net) },
      { label: 'Charges Totales :', value: `- ${francs(t.total_depenses)}` },
      {
        label: 'BÉNÉFICE NET :',
        value: `${grouped(figure(t.benefice_net))} FCFA`,
        strong: true,
      },
    ],
    sales: figure(t.nombre_ventes),
    notes: text(t.notes),
  };
}

/** The Ticket Z of the report list, line by line. */
export interface ReportTicket {
  readonly shop: string;
  readonly address: string;
  readonly phone: string;
  readonly number: string;
  readonly date: string;
  readonly time: string;
  readonly operator: string;
  readonly turnover: readonly TicketLine[];
  readonly outflows: readonly TicketLine[];
  readonly drawer: readonly TicketLine[];
}

/**
 * The report list's ticket, from the nested fields. The operator is read as
 * `{ name }`, and as the plain name the closing screen reads, so that the
 * one answer serves both screens.
 */
export function reportTicket(t: TicketZ): ReportTicket {
  const v = t.ventes ?? {};
  const d = t.depenses ?? {};
  const c = t.caisse ?? {};
  return {
    shop: text(t.boutique?.nom) || 'TOBARO POS',
    address: text(t.boutique?.adresse) || 'Commerce Général',
    phone: text(t.boutique?.telephone) || 'N/A',
    number:
      t.numero_ticket_z === null || t.numero_ticket_z === undefined
        ? ''
        : String(t.numero_ticket_z),
    date: text(t.date),
    time: text(t.heure_cloture),
    operator: closerName(t.cloture_par) || 'Administrateur',
    turnover: [
      { label: `Total Ventes (${figure(v.nombre)}):`, value: francs(v.total_global), strong: true },
      { label: 'Espèces:', value: francs(v.total_especes) },
      { label: 'Mobile Money:', value: francs(v.total_mobile_money) },
      { label: 'Crédit Client:', value: francs(v.total_credit) },
      { label: 'Recouvrements:', value: francs(v.total_recouvrement) },
    ],
    outflows: [
      { label: 'Total Dépenses:', value: `-${francs(d.total)}` },
      { label: 'Sorties Espèces:', value: `-${francs(d.total_especes)}` },
    ],
    drawer: [
      { label: 'Fond de caisse init.:', value: francs(c.fond_de_caisse) },
      { label: 'Solde Théorique:', value: francs(c.solde_theorique) },
      { label: 'Espèces Comptées:', value: francs(c.solde_physique), strong: true },
      {
        label: 'Écart de Caisse:',
        value: `${figure(c.ecart) > 0 ? '+' : ''}${grouped(figure(c.ecart))} FCFA`,
        strong: true,
      },
    ],
  };
}
