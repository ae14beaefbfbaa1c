import type { ChartConfiguration } from 'chart.js';

import { breakdownSlices, monthLabels, monthlySeries, type ExpenseDashboard } from './expense';

/** The slices' colours, in order. */
export function sliceColours(): readonly string[] {
  return ['#6b3afd', '#10b981', '#f59e0b', '#ef4444', '#8b5cf6', '#ec4899'];
}

/** "Évolution Mensuelle": the year's twelve months, a filled line without legend. */
export function monthlyChart(answer: ExpenseDashboard): ChartConfiguration<'line'> {
  return {
    type: 'line',
    data: {
      labels: [...monthLabels()],
      datasets: [
        {
          label: 'Dépenses mensuelles (FCFA)',
          data: monthlySeries(answer.monthly_evolution),
          borderColor: '#6b3afd',
          backgroundColor: 'rgba(107, 58, 253, 0.15)',
          fill: true,
          tension: 0.3,
        },
      ],
    },
    options: {
      responsive: true,
      maintainAspectRatio: false,
      plugins: { legend: { display: false } },
    },
  };
}

/** "Répartition par Nature": one slice per kind of expense, legend below. */
export function breakdownChart(answer: ExpenseDashboard): ChartConfiguration<'doughnut'> {
  const { labels, totals } = breakdownSlices(answer.breakdown_by_type);
  const colours = sliceColours();
  return {
    type: 'doughnut',
    data: {
      labels,
      datasets: [
        {
          data: totals,
          backgroundColor: totals.map((_, i) => colours[i % colours.length]),
        },
      ],
    },
    options: {
      responsive: true,
      maintainAspectRatio: false,
      plugins: { legend: { position: 'bottom' } },
    },
  };
}
