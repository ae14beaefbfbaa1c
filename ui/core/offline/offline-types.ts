/** A JSON object as the service and the screens exchange it. */
export type Json = Record<string, unknown>;

/** A product as the local store keeps it: keyed by `id`, with its shop and stock. */
export interface LocalProduct extends Json {
  id: number;
  boutique_id?: number | string | null;
  offline_id?: string;
  is_offline?: boolean;
  quantite?: number;
  stock?: Json | null;
}

/** A category as the local store keeps it. */
export interface LocalCategory extends Json {
  id: number;
  boutique_id?: number | string | null;
  offline_id?: string;
  is_offline?: boolean;
}

/** A sale waiting to be sent: the screen's sale record plus its offline marks. */
export interface QueuedSale extends Json {
  boutique_id: number;
  offline_id: string;
  created_offline_at: string;
}

/** What is sent to create a product made offline. */
export interface ProductPayload {
  offline_id: string;
  temp_id: number;
  boutique_id: number;
  nom: string;
  reference: string;
  description: string;
  categorie_id: number | string;
  quantite: number;
  prix_vente: number;
  prix_achat: number;
  prix_detail: number;
  prix_master: number;
  config: string | null;
  image_base64: string | null;
  date_achat: string;
}

export interface QueuedProduct {
  offline_id: string;
  temp_id: number;
  boutique_id: number;
  payload: ProductPayload;
  produit_obj: LocalProduct;
  created_offline_at: string;
}

export interface CategoryPayload {
  nom: string;
  description: string;
  boutique_id: number;
}

export interface QueuedCategory {
  offline_id: string;
  temp_id: number;
  boutique_id: number;
  payload: CategoryPayload;
  categorie_obj: LocalCategory;
  created_offline_at: string;
}

/** The last answer of one read, per shop and address. */
export interface CacheEntry {
  cache_key: string;
  boutique_id: number;
  url: string;
  data: unknown;
  updated_at: number;
}
