import { Injectable, inject } from '@angular/core';
import { Observable, map } from 'rxjs';

import { ApiEndpoints } from '../core/api/api-endpoints';
import { listOf } from '../core/api/list-answer';
import { DataService } from '../core/data/data.service';
import type { InvoiceRow } from './invoices';
import type { MovementJournal } from './movements';
import { queryString } from './query';
import type { TurnoverAnswer } from './turnover';

function objectOr<T>(answer: unknown, fallback: T): T {
  return answer !== null && typeof answer === 'object' && !Array.isArray(answer)
    ? (answer as T)
    : fallback;
}

/**
 * The calls of the trade views (turnover, invoice register, movement
 * journal), all reads through the data service, whose offline answers are
 * the last ones read.
 */
@Injectable({ providedIn: 'root' })
export class TradeService {
  private readonly data = inject(DataService);

  getTurnover(query: Record<string, string | number>): Observable<TurnoverAnswer> {
    return this.data
      .getAll<unknown>(`${ApiEndpoints.CHIFFREDAFFAIRE}${queryString(query)}`)
      .pipe(map((a) => objectOr<TurnoverAnswer>(a, {})));
  }

  getYears(): Observable<number[]> {
    return this.data.getAll<unknown>(ApiEndpoints.ANNEEVENTE).pipe(
      map((a) =>
        listOf<{ annee?: unknown }>(a)
          .map((y) => Number(y.annee))
          .filter((y) => Number.isInteger(y) && y > 0),
      ),
    );
  }

  getInvoices(year?: number): Observable<InvoiceRow[]> {
    const read =
      year === undefined
        ? this.data.getAll<unknown>(ApiEndpoints.FACTURATION)
        : this.data.getByAnnee<unknown>(ApiEndpoints.FACTURATIONDATE, year);
    return read.pipe(map((a) => listOf<InvoiceRow>(a)));
  }

  getMovements(start?: string, end?: string): Observable<MovementJournal> {
    const read =
      start && end
        ? this.data.getByIntervalle<unknown>(ApiEndpoints.INVENTAIRE, start, end)
        : this.data.getAll<unknown>(ApiEndpoints.INVENTAIRE);
    return read.pipe(map((a) => objectOr<MovementJournal>(a, {})));
  }
}
