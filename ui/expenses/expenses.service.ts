import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable, map } from 'rxjs';

import { ApiEndpoints } from '../core/api/api-endpoints';
import type { Expense, ExpenseDashboard, ExpensePage, ExpenseRecord } from './expense';

const whole = (v: unknown, fallback: number) => {
  const n = Number(v);
  return Number.isFinite(n) && n > 0 ? Math.trunc(n) : fallback;
};

/** A page of expenses from whatever the service answered. */
export function expensePageOf(answer: unknown): ExpensePage {
  const a = (answer ?? {}) as Partial<Record<keyof ExpensePage, unknown>>;
  const data = Array.isArray(a.data)
    ? (a.data as Expense[])
    : Array.isArray(answer)
      ? (answer as Expense[])
      : [];
  return {
    data,
    current_page: whole(a.current_page, 1),
    last_page: whole(a.last_page, 1),
    total: Number.isFinite(Number(a.total)) ? Number(a.total) : data.length,
  };
}

/**
 * The expense calls. No offline answer: an expense is money out of the
 * books, recorded only where the books are.
 */
@Injectable({ providedIn: 'root' })
export class ExpensesService {
  private readonly http = inject(HttpClient);

  list(page: number): Observable<ExpensePage> {
    return this.http
      .get<unknown>(ApiEndpoints.EXPENSES, { params: { page: String(page) } })
      .pipe(map(expensePageOf));
  }

  get(id: string | number): Observable<Expense> {
    return this.http
      .get<Expense | { data?: Expense } | null>(`${ApiEndpoints.EXPENSES}/${id}`)
      .pipe(map((a) => ((a as { data?: Expense })?.data ?? a ?? { id: Number(id) }) as Expense));
  }

  create(record: ExpenseRecord): Observable<unknown> {
    return this.http.post(ApiEndpoints.EXPENSES, record);
  }

  update(id: string | number, record: ExpenseRecord): Observable<unknown> {
    return this.http.put(`${ApiEndpoints.EXPENSES}/${id}`, record);
  }

  delete(id: number): Observable<unknown> {
    return this.http.delete(`${ApiEndpoints.EXPENSES}/${id}`);
  }

  dashboard(year: number, boutiqueId: string | null): Observable<ExpenseDashboard> {
    const params: Record<string, string> = { year: String(year) };
    if (boutiqueId) params['boutique_id'] = boutiqueId;
    return this.http
      .get<ExpenseDashboard | null>(ApiEndpoints.EXPENSES_DASHBOARD, { params })
      .pipe(map((a) => a ?? {}));
  }
}
