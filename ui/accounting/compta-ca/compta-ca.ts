import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  OnInit,
  computed,
  inject,
  signal,
} from '@angular/core';
import { takeUntilDestroyed } from '@angular/core/rxjs-interop';
import { Subject, finalize, switchMap, EMPTY, catchError } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { AuthService } from '../../core/session/auth.service';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import { grouped, groupedQuantity } from '../../shared/amounts';
import { dayText } from '../../shared/dates';
import { amountOf } from '../books';
import { TradeService } from '../trade.service';
import {
  MONTH_NAMES,
  QUARTERS,
  chartPoints,
  monthLabel,
  quarterRange,
  rowMargins,
  turnoverQuery,
  withYear,
  yearBounds,
  type TurnoverAnswer,
  type TurnoverFilter,
  type TurnoverKind,
  type TurnoverRow,
} from '../turnover';
import { BooksPrintRules } from '../print-head';
import { TurnoverChart } from './turnover-chart';

/** Turnover, profit and margins of a financial year, by month, quarter or dates. */
@Component({
  selector: 'app-compta-ca',
  imports: [TurnoverChart, BooksPrintRules],
  templateUrl: './compta-ca.html',
  styleUrls: ['../../shared/screens.css', '../accounting.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ComptaCa implements OnInit {
  private readonly trade = inject(TradeService);
  private readonly busy = inject(BusyService);
  private readonly destroyRef = inject(DestroyRef);
  private readonly reloads = new Subject<void>();

  protected readonly margins = inject(AuthService).canViewMargins();
  protected readonly unit = inject(NatureLoader).getUnitLabel();
  protected readonly months = MONTH_NAMES;
  protected readonly quarters = QUARTERS;

  protected readonly filter = signal<TurnoverFilter>({
    year: new Date().getFullYear(),
    kind: 'annee',
    month: new Date().getMonth() + 1,
    quarter: 1,
    start: '',
    end: '',
  });
  protected readonly years = signal<{ annee: number; is_active?: boolean }[]>([]);
  protected readonly rows = signal<TurnoverRow[]>([]);
  protected readonly points = signal<number[]>(new Array<number>(12).fill(0));
  protected readonly stats = signal<NonNullable<TurnoverAnswer['annual_stats']>>({});
  protected readonly bounds = computed(() => yearBounds(this.filter().year));
  private firstAnswer = true;

  protected readonly money = (n: unknown) => grouped(amountOf(n));
  protected readonly quantity = (n: unknown) => groupedQuantity(amountOf(n));
  protected readonly monthName = monthLabel;
  protected readonly marginsOf = rowMargins;
  protected readonly amount = amountOf;
  protected readonly day = dayText;

  ngOnInit(): void {
    this.reloads
      .pipe(
        switchMap(() => {
          this.busy.show('Analyse des données en cours...');
          return this.trade.getTurnover(turnoverQuery(this.filter())).pipe(
            finalize(() => this.busy.hide()),
            catchError(() => EMPTY),
          );
        }),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe((answer) => this.take(answer));
    this.reloads.next();
  }

  protected pickYear(value: string): void {
    this.filter.set(withYear(this.filter(), Number(value)));
    this.reloads.next();
  }

  protected pickKind(kind: TurnoverKind): void {
    if (kind === 'annee') {
      this.reset();
      return;
    }
    const f = this.filter();
    this.filter.set(
      kind === 'trimestre' ? { ...f, kind, ...quarterRange(f.year, f.quarter) } : { ...f, kind },
    );
    this.reloads.next();
  }

  protected pickMonth(month: number): void {
    this.filter.set({ ...this.filter(), kind: 'mois', month });
    this.reloads.next();
  }

  protected pickQuarter(q: number): void {
    const f = this.filter();
    this.filter.set({ ...f, kind: 'trimestre', quarter: q, ...quarterRange(f.year, q) });
    this.reloads.next();
  }

  protected pickDate(which: 'start' | 'end', value: string): void {
    const f = { ...this.filter(), kind: 'dates' as const, [which]: value };
    this.filter.set(f);
    if (f.start && f.end) this.reloads.next();
  }

  protected reset(): void {
    const { min, max } = yearBounds(this.filter().year);
    this.filter.set({ ...this.filter(), kind: 'annee', start: min, end: max });
    this.reloads.next();
  }

  protected print(): void {
    window.print();
  }

  private take(answer: TurnoverAnswer): void {
    if (answer.par_annee && answer.par_annee.length > 0) this.years.set([...answer.par_annee]);
    if (this.firstAnswer && answer.annee_actuelle) {
      this.filter.set(withYear(this.filter(), Number(answer.annee_actuelle)));
    }
    this.firstAnswer = false;
    this.rows.set([...(answer.par_mois ?? [])]);
    this.points.set(chartPoints(answer));
    if (answer.annual_stats) this.stats.set(answer.annual_stats);
  }
}
