import { Injectable, inject } from '@angular/core';
import { Observable, map } from 'rxjs';

import { ApiEndpoints } from '../core/api/api-endpoints';
import { DataService } from '../core/data/data.service';
import {
  profileOf,
  rankingOf,
  type Customer,
  type CustomerForm,
  type CustomerProfile,
  type RankedCustomer,
} from './customer';

/**
 * The calls of the customer screens. The list goes through the offline copy
 * of the customers; the writes only go online.
 */
@Injectable({ providedIn: 'root' })
export class CustomersService {
  private readonly data = inject(DataService);

  getCustomers(): Observable<Customer[]> {
    return this.data
      .getCustomerList<unknown>(ApiEndpoints.CLIENT)
      .pipe(map((a) => (Array.isArray(a) ? (a as Customer[]) : [])));
  }

  getProfile(id: number): Observable<CustomerProfile> {
    return this.data.getById<unknown>(ApiEndpoints.CLIENT, id).pipe(map(profileOf));
  }

  /** A creation carries its key, so that a repeated click or a retried request makes one customer. */
  create(form: CustomerForm, idempotencyKey: string): Observable<unknown> {
    return this.data.add(ApiEndpoints.CLIENT, {
      ...form,
      id: null,
      idempotency_key: idempotencyKey,
    });
  }

  update(form: CustomerForm & { id: number }): Observable<unknown> {
    return this.data.update(ApiEndpoints.CLIENT, form);
  }

  remove(id: number): Observable<unknown> {
    return this.data.delete(ApiEndpoints.CLIENT, id);
  }

  getRanking(): Observable<RankedCustomer[]> {
    return this.data.getAll<unknown>(ApiEndpoints.CLIENTFIDELE).pipe(map(rankingOf));
  }

  /** A shop's record, for its name in the reminder letter. */
  getShop(id: string): Observable<{ nom?: string | null } | null> {
    return this.data.getById<{ nom?: string | null } | null>(ApiEndpoints.BOUTIQUES, id);
  }
}
