import { HttpClient, HttpContext, HttpContextToken } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { firstValueFrom, timeout } from 'rxjs';

import { API_BASE } from '../api/api-endpoints';
import { REPORT_FAILURES } from '../http/report-context';

/** Marks the probe's own requests: the monitor hears their outcome from the probe, not twice. */
export const IS_PROBE = new HttpContextToken<boolean>(() => false);

export const HEALTH_ADDRESS = `${API_BASE}/health`;

/** A service that takes longer than this to say it is alive is as good as silent. */
export const PROBE_TIMEOUT_MS = 5_000;

function statusOf(failure: unknown): number | undefined {
  const status = (failure as { status?: unknown } | null)?.status;
  return typeof status === 'number' ? status : undefined;
}

/** Asks the service whether it answers at all. */
@Injectable({ providedIn: 'root' })
export class HealthProbe {
  private readonly http = inject(HttpClient);

  /** True when any answer comes in time, even a refusal: an answering service is reachable. */
  async answers(): Promise<boolean> {
    try {
      await firstValueFrom(
        this.http
          .get(HEALTH_ADDRESS, {
            context: new HttpContext().set(REPORT_FAILURES, false).set(IS_PROBE, true),
          })
          .pipe(timeout(PROBE_TIMEOUT_MS)),
      );
      return true;
    } catch (failure) {
      const status = statusOf(failure);
      return status !== undefined && status !== 0;
    }
  }
}
