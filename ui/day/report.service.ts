import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable, map } from 'rxjs';

import { ApiEndpoints } from '../core/api/api-endpoints';
import type { ClosingRecord } from './billetage';
import type {
  ClosingAnswer,
  DailyReport,
  GenerationAnswer,
  ReportPage,
  SessionStatus,
  TicketZ,
} from './day-shapes';

const count = (v: unknown, fallback: number) => {
  const n = Number(v);
  return Number.isFinite(n) && n > 0 ? Math.trunc(n) : fallback;
};

/** A page of reports from whatever the service answered; a missing list is an empty page. */
export function reportPageOf(answer: unknown): ReportPage {
  const a = (answer ?? {}) as Partial<Record<keyof ReportPage, unknown>>;
  const data = Array.isArray(a.data) ? (a.data as DailyReport[]) : [];
  return {
    data,
    current_page: count(a.current_page, 1),
    last_page: count(a.last_page, 1),
    per_page: count(a.per_page, 20),
    total: Number.isFinite(Number(a.total)) ? Number(a.total) : data.length,
  };
}

/**
 * The cash-session and daily-report calls. The shared headers come from the
 * HTTP filters; there is no offline answer: a closing or a report only
 * means something as the service records it.
 */
@Injectable({ providedIn: 'root' })
export class ReportService {
  private readonly http = inject(HttpClient);

  sessionStatus(day: string): Observable<SessionStatus> {
    return this.http
      .get<SessionStatus | null>(ApiEndpoints.CAISSE_STATUS, { params: { date: day } })
      .pipe(map((a) => a ?? {}));
  }

  close(record: ClosingRecord): Observable<ClosingAnswer> {
    return this.http
      .post<ClosingAnswer | null>(ApiEndpoints.CAISSE_CLOTURER, record)
      .pipe(map((a) => a ?? {}));
  }

  ticketZ(id: number): Observable<TicketZ> {
    return this.http
      .get<TicketZ | null>(`${ApiEndpoints.CAISSE_TICKET_Z}/${id}`)
      .pipe(map((a) => a ?? {}));
  }

  /** The A4 report of a day as a PDF file. */
  reportPdf(id: number): Observable<Blob> {
    return this.http.get(`${ApiEndpoints.RAPPORTS}/${id}/download`, { responseType: 'blob' });
  }

  reports(query: Record<string, string>): Observable<ReportPage> {
    return this.http.get<unknown>(ApiEndpoints.RAPPORTS, { params: query }).pipe(map(reportPageOf));
  }

  generate(record: { date: string; boutique_id?: number }): Observable<GenerationAnswer> {
    return this.http
      .post<GenerationAnswer | null>(`${ApiEndpoints.RAPPORTS}/generer`, record)
      .pipe(map((a) => a ?? {}));
  }

  sendWhatsapp(id: number): Observable<{ message?: string }> {
    return this.http
      .post<{ message?: string } | null>(`${ApiEndpoints.RAPPORTS}/${id}/whatsapp`, {})
      .pipe(map((a) => a ?? {}));
  }
}
