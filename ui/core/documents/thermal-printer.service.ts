import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { firstValueFrom } from 'rxjs';

import { ApiEndpoints } from '../api/api-endpoints';
import { quietFailures } from '../http/report-context';

/** What the till's receipt printer can print directly. */
export type ThermalDocument = 'ticket' | 'ticket-z';

/**
 * Sends a receipt to the till's thermal printer through the service. A till
 * without one (the service answers 501), or any failure, is no error for the
 * cashier: the caller then prints through the print window, so the failure
 * stays quiet.
 */
@Injectable({ providedIn: 'root' })
export class ThermalPrinter {
  private readonly http = inject(HttpClient);

  /** Whether the printer took the document. */
  async print(document: ThermalDocument, id: number | string): Promise<boolean> {
    const base =
      document === 'ticket' ? ApiEndpoints.IMPRESSION_TICKET : ApiEndpoints.IMPRESSION_TICKET_Z;
    try {
      await firstValueFrom(this.http.post(`${base}/${id}`, {}, { context: quietFailures() }));
      return true;
    } catch {
      return false;
    }
  }
}
