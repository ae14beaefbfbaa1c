import type { CashFlows } from './billetage';

/** Answer of GET /caisse/session-status. */
export interface SessionStatus {
  readonly is_closed?: boolean;
  readonly flux_caisse?: CashFlows | null;
  readonly autres_modes?: {
    readonly orange_money?: unknown;
    readonly moov_money?: unknown;
    readonly wave?: unknown;
    readonly ventes_credit?: unknown;
  } | null;
  readonly synthese_financiere?: {
    readonly ventes_net?: unknown;
    readonly nombre_ventes?: unknown;
    readonly total_depenses?: unknown;
    readonly nombre_depenses?: unknown;
    readonly benefice_net?: unknown;
  } | null;
  readonly cloture_info?: ClosingInfo | null;
}

export interface ClosingInfo {
  readonly id: number;
  readonly billetage?: unknown;
  readonly notes_cloture?: string | null;
  readonly cloture_par?: unknown;
  readonly created_at?: string | null;
  readonly ecart_caisse?: unknown;
}

export interface ShopBlock {
  readonly nom?: string | null;
  readonly adresse?: string | null;
  readonly telephone?: string | null;
  readonly devise?: string | null;
}

/**
 * The Ticket Z as the service answers it: the flat fields the closing screen
 * prints and the nested ones the report list prints, in one answer.
 */
export interface TicketZ {
  readonly boutique?: ShopBlock | null;
  readonly date?: string | null;
  readonly heure_cloture?: string | null;
  /** A name on the closing screen; some answers carry `{ name }`. */
  readonly cloture_par?: unknown;
  readonly fond_de_caisse?: unknown;
  readonly ventes_especes?: unknown;
  readonly recouvrements_especes?: unknown;
  readonly depenses_especes?: unknown;
  readonly solde_theorique?: unknown;
  readonly especes_physique?: unknown;
  readonly ecart_caisse?: unknown;
  readonly mobile_money?: unknown;
  readonly carte_bancaire?: unknown;
  readonly ventes_credit?: unknown;
  readonly total_ventes_net?: unknown;
  readonly total_depenses?: unknown;
  readonly benefice_net?: unknown;
  readonly nombre_ventes?: unknown;
  readonly notes?: string | null;
  readonly report_id?: number | null;
  readonly numero_ticket_z?: unknown;
  readonly ventes?: {
    readonly nombre?: unknown;
    readonly total_global?: unknown;
    readonly total_especes?: unknown;
    readonly total_mobile_money?: unknown;
    readonly total_credit?: unknown;
    readonly total_recouvrement?: unknown;
  } | null;
  readonly depenses?: { readonly total?: unknown; readonly total_especes?: unknown } | null;
  readonly caisse?: {
    readonly fond_de_caisse?: unknown;
    readonly solde_theorique?: unknown;
    readonly solde_physique?: unknown;
    readonly ecart?: unknown;
  } | null;
}

/** Answer of POST /caisse/cloturer. */
export interface ClosingAnswer {
  readonly report?: { readonly id?: number } | null;
  readonly ticket_z?: TicketZ | null;
  readonly whatsapp_message?: string | null;
  readonly whatsapp_link?: string | null;
  readonly message?: string;
}

/** One daily report of the list. */
export interface DailyReport {
  readonly id: number;
  readonly date: string;
  readonly boutique?: ShopBlock | null;
  readonly total_ventes?: unknown;
  readonly total_depenses?: unknown;
  readonly benefice_net?: unknown;
  readonly statut_cloture?: string | null;
  readonly total_especes_physique?: unknown;
  readonly ecart_caisse?: unknown;
  readonly nombre_ventes?: unknown;
  readonly nombre_depenses?: unknown;
  readonly sent_at?: string | null;
}

/** A page of reports as the service pages them. */
export interface ReportPage {
  readonly data: DailyReport[];
  readonly current_page: number;
  readonly last_page: number;
  readonly per_page: number;
  readonly total: number;
}

/** Answer of POST /rapports/generer. */
export interface GenerationAnswer {
  readonly message?: string;
  readonly report?: { readonly id?: number } | null;
}
