import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  OnInit,
  computed,
  effect,
  inject,
  signal,
  untracked,
  viewChild,
} from '@angular/core';
import { takeUntilDestroyed } from '@angular/core/rxjs-interop';
import { Router, RouterLink } from '@angular/router';
import type { Chart } from 'chart.js';
import { Subscription, finalize } from 'rxjs';

import { DataService } from '../../core/data/data.service';
import { BusyService } from '../../core/feedback/busy.service';
import { StorageKeys, localStore } from '../../core/session/storage-keys';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import { grouped } from '../../shared/amounts';
import {
  EMPTY_SUMMARY,
  NO_SALES,
  PERIOD_NAMES,
  averageBasket,
  chartSeries,
  figure,
  greeting,
  lineTotal,
  longFrenchDate,
  roleTitle,
  seesDashboard,
  sellerBar,
  sellerTotal,
  type Metric,
  type Period,
  type PeriodAggregate,
  type RecentLine,
  type Summary,
  type TopSeller,
} from '../dashboard-model';
import { DashboardService } from '../dashboard.service';
import { drawLineChart } from '../line-chart';

/** The home screen of a shop: the period's figures, its chart, the top sellers and the latest lines. */
@Component({
  selector: 'app-dashboard',
  imports: [RouterLink],
  templateUrl: './dashboard.html',
  styleUrls: ['../../shared/screens.css', '../dashboards.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DashboardComponent implements OnInit {
  private readonly dashboards = inject(DashboardService);
  private readonly data = inject(DataService);
  private readonly loader = inject(NatureLoader);
  private readonly busy = inject(BusyService);
  private readonly router = inject(Router);
  private readonly destroyRef = inject(DestroyRef);

  private readonly canvas = viewChild<ElementRef<HTMLCanvasElement>>('chart');
  private chart: Chart | null = null;
  private loads = new Subscription();
  private periodRead: Subscription | null = null;
  private topRead: Subscription | null = null;

  protected readonly role = signal<string | null>(localStore.get(StorageKeys.userRole));
  protected readonly now = signal(new Date());
  protected readonly shopName = signal('Boutique Principale');
  protected readonly noShop = signal(false);
  protected readonly ready = signal(false);
  protected readonly period = signal<Period>('day');
  protected readonly metric = signal<Metric>('montant');
  protected readonly topCount = signal<5 | 10>(5);
  protected readonly aggregate = signal<PeriodAggregate>(NO_SALES);
  protected readonly summary = signal<Summary>(EMPTY_SUMMARY);
  protected readonly customers = signal(0);
  protected readonly top = signal<TopSeller[]>([]);
  protected readonly recent = signal<RecentLine[]>([]);

  protected readonly sees = computed(() => seesDashboard(this.role()));
  protected readonly greetingText = computed(() => greeting(this.now().getHours()));
  protected readonly dateText = computed(() => longFrenchDate(this.now()));
  protected readonly roleText = computed(() => roleTitle(this.role()));
  protected readonly periodName = computed(() => PERIOD_NAMES[this.period()]);
  protected readonly basket = computed(() =>
    averageBasket(this.aggregate().total, this.aggregate().nombre),
  );
  protected readonly shownTop = computed(() => this.top().slice(0, this.topCount()));
  protected readonly shownRecent = computed(() => this.recent().slice(0, 8));
  protected readonly gauge = computed(() => Math.min(this.summary().produit_count, 100));

  protected readonly money = (n: number | null | undefined) => grouped(figure(n));
  protected readonly bar = sellerBar;
  protected readonly lineTotal = lineTotal;
  protected readonly sellerTotal = sellerTotal;
  protected readonly image = (path: string | null | undefined) => this.loader.getProductImage(path);

  constructor() {
    // Redrawn whenever its canvas appears or its points change; the old chart goes first.
    effect(() => {
      const canvas = this.canvas()?.nativeElement;
      const series = chartSeries(this.aggregate(), this.period(), this.metric());
      const metric = this.metric();
      untracked(() => this.draw(canvas, series.labels, series.values, metric));
    });
    this.destroyRef.onDestroy(() => {
      this.chart?.destroy();
      this.chart = null;
      this.loads.unsubscribe();
      this.periodRead?.unsubscribe();
      this.topRead?.unsubscribe();
    });
  }

  ngOnInit(): void {
    this.data.boutique$.pipe(takeUntilDestroyed(this.destroyRef)).subscribe((b) => {
      if (b.id === null || b.id.trim() === '') {
        this.noShop.set(true);
        void this.router.navigateByUrl('/admin/select-boutique');
        return;
      }
      this.noShop.set(false);
      this.shopName.set(b.nom ?? 'Boutique Principale');
      this.loadAll();
    });
  }

  protected refresh(): void {
    this.now.set(new Date());
    this.loadAll();
  }

  protected choosePeriod(p: Period): void {
    this.period.set(p);
    this.loadPeriod();
  }

  protected chooseTop(n: 5 | 10): void {
    this.topCount.set(n);
    this.loadTop();
  }

  private loadAll(): void {
    // A seller's home stays empty: reading figures the service refuses to that role
    // would only raise an error toast on every visit.
    if (!this.sees()) return;
    this.loads.unsubscribe();
    this.loads = new Subscription();
    this.busy.show('Chargement du tableau de bord Tobaro...');
    this.loadPeriod();
    this.loadTop();
    this.loads.add(
      this.dashboards
        .recentSales()
        .pipe(
          finalize(() => {
            this.busy.hide();
            this.ready.set(true);
          }),
        )
        .subscribe({
          next: (lines) => this.recent.set(lines),
          error: () => this.recent.set([]),
        }),
    );
    this.loads.add(
      this.dashboards.customerCount().subscribe({
        next: (n) => this.customers.set(n),
        error: (e: unknown) => console.error('Lecture des clients impossible', e),
      }),
    );
    this.loads.add(
      this.dashboards.summary().subscribe({
        next: (s) => {
          if (s) this.summary.set(s);
        },
        error: (e: unknown) => console.error('Lecture du résumé impossible', e),
      }),
    );
  }

  private loadPeriod(): void {
    this.periodRead?.unsubscribe();
    this.periodRead = this.dashboards
      .period(this.period(), this.now(), this.summary().annee_active)
      .subscribe({
        next: (a) => this.aggregate.set(a),
        error: () => this.aggregate.set(NO_SALES),
      });
  }

  private loadTop(): void {
    this.topRead?.unsubscribe();
    this.topRead = this.dashboards.topSellers(this.topCount()).subscribe({
      next: (list) => this.top.set(list),
      error: (e: unknown) => console.error('Lecture des meilleures ventes impossible', e),
    });
  }

  private draw(
    canvas: HTMLCanvasElement | undefined,
    labels: string[],
    values: number[],
    metric: Metric,
  ): void {
    this.chart?.destroy();
    this.chart = null;
    if (!canvas || typeof canvas.getContext !== 'function' || canvas.getContext('2d') === null) {
      return;
    }
    this.chart = drawLineChart(canvas, labels, values, metric);
  }
}
