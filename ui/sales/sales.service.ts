import { Injectable, inject } from '@angular/core';
import { Observable, map } from 'rxjs';

import { ApiEndpoints } from '../core/api/api-endpoints';
import { DataService } from '../core/data/data.service';
import type { ProductRecord } from '../shared/product-record';
import type { ProformaRecord, SaleRecord } from './cart/sale-record';
import { listOf } from '../core/api/list-answer';

/** Answer of POST /ventes, or of the offline store when it queued the record. */
export interface SaleAnswer {
  readonly venteID?: number | string | null;
  readonly factID?: number | string | null;
  readonly message?: string | null;
  readonly is_offline?: boolean;
}

/**
 * The point of sale's calls. The product list is asked for as such, so it
 * comes from the local cache, and a sale is sent or queued when the service
 * cannot be reached.
 */
@Injectable({ providedIn: 'root' })
export class SalesService {
  private readonly data = inject(DataService);

  getProduits(): Observable<ProductRecord[]> {
    return this.data
      .getProductList<unknown>(ApiEndpoints.PRODUITS)
      .pipe(map((a) => listOf<ProductRecord>(a)));
  }

  /** The invoice of a sale; offline, the copy last read. */
  getInvoice(idVente: string): Observable<unknown> {
    return this.data.getById<unknown>(ApiEndpoints.FACTURE, idVente);
  }

  recordSale(record: SaleRecord | ProformaRecord): Observable<SaleAnswer> {
    return this.data
      .sendSaleOrQueue<SaleAnswer | null>(ApiEndpoints.VENTES, record)
      .pipe(map((a) => a ?? {}));
  }
}
