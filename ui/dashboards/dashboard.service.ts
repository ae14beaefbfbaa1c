import { Injectable, inject } from '@angular/core';
import { Observable, map } from 'rxjs';

import { ApiEndpoints } from '../core/api/api-endpoints';
import { DataService } from '../core/data/data.service';
import {
  aggregateOf,
  listAnswer,
  summaryOf,
  type Period,
  type PeriodAggregate,
  type RecentLine,
  type Summary,
  type TopSeller,
} from './dashboard-model';

/**
 * The dashboards' reads. They go through the data service, whose offline
 * store remembers each answer and serves it when the service is away.
 */
@Injectable({ providedIn: 'root' })
export class DashboardService {
  private readonly data = inject(DataService);

  /** The period containing `today`; a fiscal year, when given, replaces the calendar year of month and year reads. */
  period(period: Period, today: Date, fiscalYear: number | null): Observable<PeriodAggregate> {
    const year = fiscalYear ?? today.getFullYear();
    const month = today.getMonth() + 1;
    const read =
      period === 'day'
        ? this.data.getByJour<unknown>(
            ApiEndpoints.VENTESPARJOUR,
            today.getFullYear(),
            month,
            today.getDate(),
          )
        : period === 'month'
          ? this.data.getByMois<unknown>(ApiEndpoints.VENTESPARMOIS, year, month)
          : this.data.getByAnnee<unknown>(ApiEndpoints.VENTESPARANNEE, year);
    return read.pipe(map(aggregateOf));
  }

  topSellers(count: 5 | 10): Observable<TopSeller[]> {
    const read =
      count === 10
        ? this.data.getByLimit<unknown>(ApiEndpoints.TOPVENTE, 10)
        : this.data.getAll<unknown>(ApiEndpoints.TOPVENTE);
    return read.pipe(map((a) => listAnswer<TopSeller>(a)));
  }

  recentSales(): Observable<RecentLine[]> {
    return this.data
      .getAll<unknown>(ApiEndpoints.VENTERECENTE)
      .pipe(map((a) => listAnswer<RecentLine>(a)));
  }

  customerCount(): Observable<number> {
    return this.data
      .getCustomerList<unknown>(ApiEndpoints.CLIENT)
      .pipe(map((a) => listAnswer<unknown>(a).length));
  }

  summary(): Observable<Summary | null> {
    return this.data.getAll<unknown>(ApiEndpoints.SUMMARY).pipe(map(summaryOf));
  }
}
