import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { of, throwError, type Observable } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import type { ExpenseDashboard } from '../expense';
import { ExpensesService } from '../expenses.service';
import { ExpenseDashboardScreen } from './expense-dashboard';

describe('ExpenseDashboardScreen', () => {
  let answers: Record<number, () => Observable<ExpenseDashboard>>;
  const calls: [number, string | null][] = [];
  const busy = { show: vi.fn(), hide: vi.fn() };

  async function screen() {
    TestBed.configureTestingModule({
      imports: [ExpenseDashboardScreen],
      providers: [
        provideRouter([]),
        {
          provide: ExpensesService,
          useValue: {
            dashboard: (year: number, shop: string | null) => {
              calls.push([year, shop]);
              return (answers[year] ?? (() => of({})))();
            },
          },
        },
        { provide: BusyService, useValue: busy },
      ],
    });
    const fixture = TestBed.createComponent(ExpenseDashboardScreen);
    fixture.componentRef.setInput('now', () => new Date(2026, 11, 15));
    fixture.autoDetectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const total = () => root.querySelector('[data-test="expense-total"]')!.textContent!.trim();
    const pick = async (year: string) => {
      const select = root.querySelector<HTMLSelectElement>('#expense-year')!;
      select.value = year;
      select.dispatchEvent(new Event('change'));
      await fixture.whenStable();
    };
    return { root, total, pick };
  }

  beforeEach(() => {
    vi.clearAllMocks();
    calls.length = 0;
    localStorage.setItem('boutique_id', '3');
    // No drawing surface here: the charts are drawn in the browser tests.
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    answers = {
      2026: () => of({ total_year: 125000, monthly_evolution: [{ month: 3, total: 25000 }] }),
      2024: () => of({ total_year: 0, monthly_evolution: [], breakdown_by_type: [] }),
      2023: () => throwError(() => ({ status: 500 })),
    };
  });

  afterEach(() => {
    localStorage.clear();
    vi.restoreAllMocks();
  });

  it("shows the current year's total, and another year's on choosing it", async () => {
    const s = await screen();
    const years = [...s.root.querySelectorAll('#expense-year option')].map((o) => o.textContent);
    expect(years).toEqual(['2026', '2025', '2024', '2023', '2022', '2021']);
    expect(busy.show).toHaveBeenCalledWith('Analyse des Dépenses...');
    expect(calls).toEqual([[2026, '3']]);
    expect(s.total()).toBe('125 000 FCFA');
    await s.pick('2024');
    expect(calls.at(-1)).toEqual([2024, '3']);
    expect(s.total()).toBe('0 FCFA');
  });

  it('only lets go of the overlay when the figures cannot be read', async () => {
    const s = await screen();
    busy.hide.mockClear();
    await s.pick('2023');
    expect(busy.hide).toHaveBeenCalled();
    expect(s.total()).toBe('125 000 FCFA');
  });
});
