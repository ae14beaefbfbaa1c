import { HttpContext, HttpContextToken } from '@angular/common/http';

/**
 * Whether the reporter shows an error toast for a failure of this request.
 * Only the first-start check turns it off: its absence on a service that
 * predates it is no fault the user can act on.
 */
export const REPORT_FAILURES = new HttpContextToken<boolean>(() => true);

/** Context for a request whose failure the caller handles silently. */
export function quietFailures(): HttpContext {
  return new HttpContext().set(REPORT_FAILURES, false);
}
