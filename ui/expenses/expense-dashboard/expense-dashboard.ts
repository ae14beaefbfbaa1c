import {
  AfterViewInit,
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  OnInit,
  computed,
  inject,
  input,
  signal,
  viewChild,
} from '@angular/core';
import { takeUntilDestroyed } from '@angular/core/rxjs-interop';
import { RouterLink } from '@angular/router';
import {
  ArcElement,
  CategoryScale,
  Chart,
  DoughnutController,
  Filler,
  Legend,
  LineController,
  LineElement,
  LinearScale,
  PointElement,
  Tooltip,
  type ChartConfiguration,
} from 'chart.js';
import { finalize } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { StorageKeys, localStore } from '../../core/session/storage-keys';
import { grouped } from '../../shared/amounts';
import { yearChoices, type ExpenseDashboard } from '../expense';
import { breakdownChart, monthlyChart } from '../expense-charts';
import { ExpensesService } from '../expenses.service';

// Only the pieces these two charts draw with: the rest of the library stays out of the bundle.
Chart.register(
  LineController,
  LineElement,
  PointElement,
  LinearScale,
  CategoryScale,
  Filler,
  Tooltip,
  Legend,
  DoughnutController,
  ArcElement,
);

/** "Tableau de Bord Dépenses": the year's total, its monthly curve and its breakdown by kind. */
@Component({
  selector: 'app-expense-dashboard',
  imports: [RouterLink],
  templateUrl: './expense-dashboard.html',
  styleUrls: ['../../shared/screens.css', '../expenses.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ExpenseDashboardScreen implements OnInit, AfterViewInit {
  private readonly expenses = inject(ExpensesService);
  private readonly busy = inject(BusyService);
  private readonly destroyRef = inject(DestroyRef);

  /** The device's clock, for the years offered. */
  readonly now = input<() => Date>(() => new Date());

  private readonly monthlyCanvas = viewChild<ElementRef<HTMLCanvasElement>>('monthly');
  private readonly breakdownCanvas = viewChild<ElementRef<HTMLCanvasElement>>('breakdown');
  private charts: Chart[] = [];
  private viewReady = false;

  protected readonly years = signal<number[]>([]);
  protected readonly year = signal(0);
  protected readonly answer = signal<ExpenseDashboard>({});
  protected readonly total = computed(() => {
    const n = Number(this.answer().total_year);
    return grouped(Number.isFinite(n) ? n : 0);
  });

  constructor() {
    this.destroyRef.onDestroy(() => this.dropCharts());
  }

  ngOnInit(): void {
    const years = yearChoices(this.now()());
    this.years.set(years);
    this.year.set(years[0]);
    this.load();
  }

  ngAfterViewInit(): void {
    this.viewReady = true;
    this.draw();
  }

  protected setYear(value: string): void {
    this.year.set(Number(value));
    this.load();
  }

  private load(): void {
    this.busy.show('Analyse des Dépenses...');
    this.expenses
      .dashboard(this.year(), localStore.get(StorageKeys.boutiqueId))
      .pipe(
        finalize(() => this.busy.hide()),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (answer) => {
          this.answer.set(answer);
          this.draw();
        },
        // The reporter has shown the failure; the screen only lets go of the overlay.
        error: () => undefined,
      });
  }

  /** The previous charts go first: a chart object holds its canvas until destroyed. */
  private draw(): void {
    if (!this.viewReady) return;
    this.dropCharts();
    const answer = this.answer();
    this.charts = [
      this.chart(this.monthlyCanvas(), monthlyChart(answer)),
      this.chart(this.breakdownCanvas(), breakdownChart(answer)),
    ].filter((c): c is Chart => c !== null);
  }

  private chart(
    canvas: ElementRef<HTMLCanvasElement> | undefined,
    config: ChartConfiguration<'line'> | ChartConfiguration<'doughnut'>,
  ): Chart | null {
    const context = canvas?.nativeElement.getContext?.('2d');
    if (!canvas || !context) return null;
    return new Chart(canvas.nativeElement, config as ChartConfiguration);
  }

  private dropCharts(): void {
    for (const c of this.charts) c.destroy();
    this.charts = [];
  }
}
