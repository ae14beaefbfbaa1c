import { Injectable, inject } from '@angular/core';
import { Observable, map } from 'rxjs';

import { ApiEndpoints } from '../../core/api/api-endpoints';
import { DataService } from '../../core/data/data.service';

/** One fiscal year of the shop. */
export interface FiscalYear {
  readonly id: number | string;
  readonly annee: number;
  readonly is_active: boolean;
  readonly created_at?: string | null;
}

/** The shop's fiscal years: list, open a new one, close or reopen, delete. */
@Injectable({ providedIn: 'root' })
export class FiscalYearService {
  private readonly data = inject(DataService);

  getYears(): Observable<FiscalYear[]> {
    return this.data
      .getAll<unknown>(ApiEndpoints.ANNEEVENTE)
      .pipe(map((answer) => (Array.isArray(answer) ? answer : [])));
  }

  addYear(annee: number): Observable<unknown> {
    return this.data.add(ApiEndpoints.ANNEEVENTE, { annee, is_active: true });
  }

  toggleYear(id: number | string): Observable<unknown> {
    return this.data.patch(ApiEndpoints.ANNEEVENTE, `${id}/toggle-status`, {});
  }

  deleteYear(id: number | string): Observable<unknown> {
    return this.data.delete(ApiEndpoints.ANNEEVENTE, id);
  }
}
