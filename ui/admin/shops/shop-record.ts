import type { Nature } from '../../core/shop/nature';

/** A shop as the shops administration reads and sends it. */
export interface ShopRecord {
  readonly id: number | string;
  readonly nom: string;
  readonly adresse?: string | null;
  readonly telephone?: string | null;
  readonly email?: string | null;
  readonly logo?: string | null;
  readonly nature_id?: number | string | null;
  readonly nature?: Nature | null;
  readonly format_facture?: string | null;
  readonly devise?: string | null;
  readonly couleur_principale?: string | null;
  readonly couleur_secondaire?: string | null;
  readonly description_facture?: string | null;
  readonly description_bordereau?: string | null;
  readonly description_recu?: string | null;
  readonly footer_facture?: string | null;
  readonly footer_bordereau?: string | null;
  readonly footer_recu?: string | null;
  /** False for a blocked shop. */
  readonly is_active?: boolean | null;
}

/** One row of the network report. */
export interface NetworkReportRow {
  readonly id: number | string;
  readonly nom: string;
  readonly nature?: { readonly name?: string | null } | null;
  readonly sales_count?: number | null;
  readonly revenue?: number | null;
  readonly users_count?: number | null;
}

/** One best seller of a shop. */
export interface TopProduct {
  readonly produit?: { readonly nom?: string | null } | null;
  readonly total_qty?: number | null;
  readonly total_amount?: number | null;
}

/** One shop's figures. */
export interface ShopStats {
  readonly boutique: {
    readonly id: number | string;
    readonly nom: string;
    readonly adresse?: string | null;
  };
  readonly stats: {
    readonly sales_count?: number | null;
    readonly total_revenue?: number | null;
    readonly users_count?: number | null;
    readonly top_products?: readonly TopProduct[] | null;
  };
}
