import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  afterNextRender,
  effect,
  input,
  viewChild,
  DestroyRef,
  inject,
} from '@angular/core';
import {
  CategoryScale,
  Chart,
  Filler,
  Legend,
  LineController,
  LineElement,
  LinearScale,
  PointElement,
  Tooltip,
} from 'chart.js';

import { MONTH_NAMES, cfaText } from '../turnover';

Chart.register(
  LineController,
  LineElement,
  PointElement,
  LinearScale,
  CategoryScale,
  Filler,
  Tooltip,
  Legend,
);

/** The filled monthly curve of the year's turnover. */
@Component({
  selector: 'app-turnover-chart',
  template: `<div class="chart-box">
    <canvas #canvas aria-label="Courbe de Croissance"></canvas>
  </div>`,
  styles: `
    .chart-box {
      position: relative;
      height: 280px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TurnoverChart {
  readonly points = input.required<number[]>();
  private readonly canvas = viewChild.required<ElementRef<HTMLCanvasElement>>('canvas');
  private chart: Chart<'line'> | null = null;

  constructor() {
    afterNextRender(() => {
      const context = this.canvas().nativeElement.getContext('2d');
      if (!context) return;
      this.chart = new Chart(context, {
        type: 'line',
        data: {
          labels: MONTH_NAMES,
          datasets: [
            {
              label: "Chiffre d'Affaires",
              data: this.points(),
              fill: true,
              tension: 0.35,
              borderColor: '#6b3afd',
              backgroundColor: 'rgba(107, 58, 253, 0.15)',
            },
          ],
        },
        options: {
          responsive: true,
          maintainAspectRatio: false,
          scales: { y: { beginAtZero: true } },
          plugins: {
            tooltip: { callbacks: { label: (item) => cfaText(Number(item.parsed.y)) } },
          },
        },
      });
    });
    effect(() => {
      const points = this.points();
      if (!this.chart) return;
      this.chart.data.datasets[0].data = points;
      this.chart.update();
    });
    inject(DestroyRef).onDestroy(() => this.chart?.destroy());
  }
}
