import { Injectable, inject } from '@angular/core';
import { Observable, catchError, map, of } from 'rxjs';

import { ApiEndpoints } from '../../core/api/api-endpoints';
import { DataService } from '../../core/data/data.service';
import type { AdjustmentBody } from './stock-adjustment';
import type { CategoryRecord, ProductRecord } from '../../shared/product-record';
import type { ReplenishmentLine } from './replenishment';
import { listOf } from '../../core/api/list-answer';

export interface BranchStock {
  readonly boutique_id: number;
  readonly nom: string;
  readonly adresse?: string | null;
  readonly telephone?: string | null;
  readonly quantite: number;
  readonly prix_vente?: number | null;
  readonly en_stock: boolean;
  readonly is_parent: boolean;
}

export interface BranchAvailability {
  readonly produit?: { readonly nom?: string | null } | null;
  readonly total_filiales_disponibles: number;
  readonly total_stock_filiales: number;
  readonly filiales: readonly BranchStock[];
}

export interface TopSeller {
  readonly produit: {
    readonly id: number;
    readonly nom: string;
    readonly image?: string | null;
    readonly description?: string | null;
  };
  readonly total_quantite: number;
  readonly prix_unitaire: number;
}

export interface CategoryValuation {
  readonly nom: string;
  readonly quantite_totale: number;
  readonly articles_count: number;
  readonly valeur_vente: number;
  readonly valeur_achat?: number;
}

export interface StockValuation {
  readonly total_quantite_physique: number;
  readonly total_articles_distincts: number;
  readonly total_valeur_achat?: number;
  readonly total_valeur_vente: number;
  readonly marge_brute_potentielle?: number;
  readonly taux_marge_moyen?: number;
  readonly articles_en_rupture: number;
  readonly articles_stock_faible: number;
  readonly categories?: readonly CategoryValuation[];
}

/** The one category left when the service has none to give. */
/** A category as the form sends it: blank fields go as null. */
export type CategoryBody = { readonly [K in keyof CategoryRecord]?: CategoryRecord[K] | null };

export const FALLBACK_CATEGORY: CategoryRecord = { id: 1, nom: 'Général' };

/**
 * The catalogue's calls, for every product screen. Reads and creations go
 * through the data service, which answers from the offline store and
 * queues creations when the service cannot be reached.
 */
@Injectable({ providedIn: 'root' })
export class ProductService {
  private readonly data = inject(DataService);

  getProduits(): Observable<ProductRecord[]> {
    return this.data
      .getProductList<unknown>(ApiEndpoints.PRODUITS)
      .pipe(map((a) => listOf<ProductRecord>(a)));
  }

  getTrashed(): Observable<ProductRecord[]> {
    return this.data
      .getAll<unknown>(ApiEndpoints.PRODUITS_TRASHED)
      .pipe(map((a) => listOf<ProductRecord>(a)));
  }

  editProd(id: number | string): Observable<ProductRecord> {
    return this.data.getProduct<ProductRecord>(`${ApiEndpoints.PRODUITS}/editProd`, id);
  }

  createProduit(form: FormData): Observable<unknown> {
    return this.data.createProductOrQueue(ApiEndpoints.PRODUITS, form);
  }

  updateProd(id: number | string, form: FormData): Observable<unknown> {
    return this.data.add(`${ApiEndpoints.PRODUITS}/${id}`, form);
  }

  trashProduit(id: number): Observable<unknown> {
    return this.data.delete(ApiEndpoints.PRODUITS, id);
  }

  restoreProduit(id: number, quantite: number): Observable<unknown> {
    return this.data.add(`${ApiEndpoints.PRODUITS}/${id}/restore`, { quantite });
  }

  branchAvailability(id: number): Observable<BranchAvailability> {
    return this.data.getAll<BranchAvailability>(ApiEndpoints.PRODUITS_DISPONIBILITES_FILIALES(id));
  }

  topSellers(): Observable<TopSeller[]> {
    return this.data.getAll<unknown>(ApiEndpoints.TOPVENTE).pipe(map((a) => listOf<TopSeller>(a)));
  }

  getCategories(): Observable<CategoryRecord[]> {
    return this.data
      .getCategoryList<unknown>(ApiEndpoints.CATEGORIES)
      .pipe(map((a) => listOf<CategoryRecord>(a)));
  }

  /** The categories, or the given fallback when there are none or the call fails. */
  categoriesOr(fallback: readonly CategoryRecord[]): Observable<CategoryRecord[]> {
    return this.getCategories().pipe(
      map((list) => (list.length > 0 ? list : [...fallback])),
      catchError(() => of([...fallback])),
    );
  }

  getCategorie(id: number): Observable<CategoryRecord> {
    return this.data.getById<CategoryRecord>(ApiEndpoints.CATEGORIES, id);
  }

  addCategorie(body: CategoryBody): Observable<unknown> {
    return this.data.createCategoryOrQueue(ApiEndpoints.CATEGORIES, body);
  }

  updateCategorie(id: number, body: CategoryBody): Observable<unknown> {
    return this.data.updateCat(ApiEndpoints.CATEGORIES, id, body);
  }

  deleteCategorie(id: number): Observable<unknown> {
    return this.data.delete(ApiEndpoints.CATEGORIES, id);
  }

  getReappro(): Observable<ProductRecord[]> {
    return this.data
      .getProductList<unknown>(ApiEndpoints.REAPPROVISIONNEMENT)
      .pipe(map((a) => listOf<ProductRecord>(a)));
  }

  /** Sent again under the same key, the replenishment is applied once. */
  postReappro(produits: readonly ReplenishmentLine[], key: string): Observable<unknown> {
    return this.data.add(ApiEndpoints.REAPPROVISIONNEMENT, { produits, idempotency_key: key });
  }

  adjustStock(body: AdjustmentBody): Observable<{ message?: string }> {
    return this.data.add<{ message?: string }>(ApiEndpoints.STOCKS_ADJUSTMENT, body);
  }

  valuation(): Observable<StockValuation> {
    return this.data.getAll<StockValuation>(ApiEndpoints.STOCKS_VALUATION);
  }

  /** The chosen file, unchanged, and the category the new products go to. */
  importCsv(file: Blob, categorieId: number): Observable<{ message?: string }> {
    const form = new FormData();
    form.append('file', file);
    form.append('categorie_id', String(categorieId));
    return this.data.add<{ message?: string }>(`${ApiEndpoints.PRODUITS}/import-csv`, form);
  }
}
