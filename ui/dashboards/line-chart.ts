import {
  CategoryScale,
  Chart,
  Filler,
  LineController,
  LineElement,
  LinearScale,
  PointElement,
  Tooltip,
} from 'chart.js';

import { seriesName, tooltipText, turnoverTick, type Metric } from './dashboard-model';

Chart.register(
  LineController,
  LineElement,
  PointElement,
  LinearScale,
  CategoryScale,
  Filler,
  Tooltip,
);

/** The shop's accent colour, as the page's style sets it. */
function accent(canvas: HTMLCanvasElement): string {
  const value = getComputedStyle(canvas).getPropertyValue('--tb-accent').trim();
  return value === '' ? '#6b3afd' : value;
}

/** A colour with an opacity, for the fade under the line. */
function faded(colour: string, alpha: number): string {
  const hex = /^#([0-9a-f]{6})$/i.exec(colour);
  if (!hex) return colour;
  const n = parseInt(hex[1], 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${alpha})`;
}

/** The one line of the activity chart: smoothed, filled with a fade, the axis from 0. */
export function drawLineChart(
  canvas: HTMLCanvasElement,
  labels: string[],
  values: number[],
  metric: Metric,
): Chart {
  const colour = accent(canvas);
  return new Chart(canvas, {
    type: 'line',
    data: {
      labels,
      datasets: [
        {
          label: seriesName(metric),
          data: values,
          borderColor: colour,
          pointBackgroundColor: colour,
          pointRadius: 3,
          tension: 0.38,
          fill: true,
          backgroundColor: (context) => {
            const area = context.chart.chartArea;
            if (!area) return faded(colour, 0.2);
            const fade = context.chart.ctx.createLinearGradient(0, area.top, 0, area.bottom);
            fade.addColorStop(0, faded(colour, 0.35));
            fade.addColorStop(1, faded(colour, 0));
            return fade;
          },
        },
      ],
    },
    options: {
      responsive: true,
      maintainAspectRatio: false,
      animation: false,
      plugins: {
        legend: { display: false },
        tooltip: {
          callbacks: { label: (item) => tooltipText(Number(item.parsed.y), metric) },
        },
      },
      scales: {
        y: {
          beginAtZero: true,
          ticks: {
            callback: (value) =>
              metric === 'montant' ? turnoverTick(Number(value)) : String(value),
          },
        },
      },
    },
  });
}
