import { DestroyRef, Injectable, inject, signal } from '@angular/core';
import { takeUntilDestroyed, toSignal } from '@angular/core/rxjs-interop';
import { finalize, map } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import { unitLabel } from '../../core/shop/unit-label';
import { grouped } from '../../shared/amounts';
import {
  EMPTY_SUMMARY,
  figure,
  lineTotal,
  type RecentLine,
  type Summary,
  type TopSeller,
} from '../dashboard-model';
import { DashboardService } from '../dashboard.service';

/**
 * What a nature's lighter home reads, once on entry: the summary, the latest
 * sale lines and, for some, the top sellers. Provided per screen.
 */
@Injectable()
export class NatureDashboardState {
  private readonly dashboards = inject(DashboardService);
  private readonly busy = inject(BusyService);
  private readonly loader = inject(NatureLoader);
  private readonly destroyRef = inject(DestroyRef);

  readonly summary = signal<Summary>(EMPTY_SUMMARY);
  readonly recent = signal<RecentLine[]>([]);
  readonly top = signal<TopSeller[]>([]);

  readonly money = (n: number | null | undefined) => grouped(figure(n));
  readonly lineTotal = lineTotal;
  readonly image = (path: string | null | undefined) => this.loader.getProductImage(path);

  /** The unit of quantities of the current nature. */
  readonly unit = toSignal(this.loader.nature$.pipe(map((n) => unitLabel(n))), {
    initialValue: unitLabel(null),
  });

  load(withTopSellers: boolean): void {
    this.busy.show();
    this.dashboards
      .recentSales()
      .pipe(
        finalize(() => this.busy.hide()),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({ next: (l) => this.recent.set(l), error: () => this.recent.set([]) });
    this.dashboards
      .summary()
      .pipe(takeUntilDestroyed(this.destroyRef))
      .subscribe({
        next: (s) => {
          if (s) this.summary.set(s);
        },
        error: (e: unknown) => console.error('Lecture du résumé impossible', e),
      });
    if (withTopSellers) {
      this.dashboards
        .topSellers(5)
        .pipe(takeUntilDestroyed(this.destroyRef))
        .subscribe({
          next: (t) => this.top.set(t),
          error: (e: unknown) => console.error('Lecture des meilleures ventes impossible', e),
        });
    }
  }
}
