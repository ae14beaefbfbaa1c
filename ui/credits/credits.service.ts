import { Injectable, inject } from '@angular/core';
import { Observable, map } from 'rxjs';

import { ApiEndpoints } from '../core/api/api-endpoints';
import { listOf } from '../core/api/list-answer';
import { DataService } from '../core/data/data.service';
import type { ConversionAnswer, ConversionRecord } from './conversion';
import type { CreditFile, CreditRow, FileMovement } from './credit-file';
import type { DocumentRow } from './documents';
import type { InstallmentRecord } from './installment';
import { agingBalanceOf, type AgingBalance } from './reminder';

/**
 * The calls of the credit, debtor, proforma and delivery-note screens. Reads
 * go through the data service's cached reads, so that the last answer stands
 * in when the service cannot be reached; the two writes only go online.
 */
@Injectable({ providedIn: 'root' })
export class CreditsService {
  private readonly data = inject(DataService);

  getCredits(): Observable<CreditRow[]> {
    return this.data.getAll<unknown>(ApiEndpoints.CREDITS).pipe(map((a) => listOf<CreditRow>(a)));
  }

  /** One file; offline, the copy last read (null when there is none). */
  getFile(id: number): Observable<CreditFile | null> {
    return this.data
      .getById<CreditFile | null>(ApiEndpoints.CREDIT_STATEMENT, id)
      .pipe(map((a) => (a !== null && typeof a === 'object' ? a : null)));
  }

  getMovements(id: number): Observable<FileMovement[]> {
    return this.data
      .getById<unknown>(ApiEndpoints.CREDIT_STATEMENT, `${id}/history`)
      .pipe(map((a) => listOf<FileMovement>(a)));
  }

  recordInstallment(record: InstallmentRecord): Observable<unknown> {
    return this.data.add(ApiEndpoints.CREDIT_PAYMENTS, record);
  }

  getAgingBalance(): Observable<AgingBalance> {
    return this.data.getAll<unknown>(ApiEndpoints.CLIENT_AGING).pipe(map(agingBalanceOf));
  }

  /** A shop's record, for its name. */
  getShop(id: string): Observable<{ nom?: string | null } | null> {
    return this.data.getById<{ nom?: string | null } | null>(ApiEndpoints.BOUTIQUES, id);
  }

  getProformas(): Observable<DocumentRow[]> {
    return this.data
      .getAll<unknown>(ApiEndpoints.PROFORMAS)
      .pipe(map((a) => listOf<DocumentRow>(a)));
  }

  /** The sales history, the device's pending sales first. */
  getSales(): Observable<DocumentRow[]> {
    return this.data
      .getSalesHistory<unknown>(ApiEndpoints.VENTEHISTORIQUE)
      .pipe(map((a) => listOf<DocumentRow>(a)));
  }

  /** Turns a proforma into a firm sale; the credit file sends the plain cash form. */
  convertProforma(
    id: number,
    record: ConversionRecord | { type_paiement: 'contant'; montant_avance: 0 },
  ): Observable<ConversionAnswer | null> {
    return this.data.add<ConversionAnswer | null>(
      `${ApiEndpoints.PROFORMA_CONVERT}/${id}/convert`,
      record,
    );
  }
}
