import { HttpInterceptorFn, HttpResponse } from '@angular/common/http';
import { inject } from '@angular/core';
import { tap } from 'rxjs';

import { API_BASE } from '../api/api-endpoints';
import { isApiAddress } from '../http/shared-headers';
import { IS_PROBE } from './health-probe';
import { NetworkMonitor } from './network-monitor';

/**
 * Tells the network monitor, for every request to the service, whether an
 * answer came: any status counts as an answer, only status 0 as none.
 */
export const reachabilityReporter: HttpInterceptorFn = (request, next) => {
  if (request.context.get(IS_PROBE) || !isApiAddress(request.url, [API_BASE])) return next(request);
  const monitor = inject(NetworkMonitor);
  return next(request).pipe(
    tap({
      next: (event) => {
        if (event instanceof HttpResponse) monitor.reportAnswered();
      },
      error: (failure: unknown) => {
        const status = (failure as { status?: unknown } | null)?.status;
        if (status === 0) monitor.reportNoAnswer();
        else if (typeof status === 'number') monitor.reportAnswered();
      },
    }),
  );
};
