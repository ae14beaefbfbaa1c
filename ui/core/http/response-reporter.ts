import { HttpErrorResponse, HttpInterceptorFn, HttpResponse } from '@angular/common/http';
import { inject } from '@angular/core';
import { ToastrService } from 'ngx-toastr';
import { catchError, tap, throwError } from 'rxjs';

import { reporterToast } from '../feedback/toast-options';
import { AuthService } from '../session/auth.service';
import { ApiFailure } from './api-failure';
import { failureMessage, successMessage, type FailureFacts } from './failure-message';
import { REPORT_FAILURES } from './report-context';

function factsOf(failure: unknown): FailureFacts {
  if (!(failure instanceof HttpErrorResponse)) return { status: 0, body: null };
  const event =
    typeof ErrorEvent !== 'undefined' && failure.error instanceof ErrorEvent ? failure.error : null;
  return event
    ? { status: failure.status, body: null, clientEventMessage: event.message }
    : { status: failure.status, body: failure.error };
}

/**
 * Second filter: one toast per outcome. A write that the service confirms
 * with a `message` shows it; every failure shows one error toast in the
 * service's words or ours, a 401 ends the session, and the caller receives
 * an ApiFailure that still carries the status and the body.
 */
export const responseReporter: HttpInterceptorFn = (request, next) => {
  const toasts = inject(ToastrService);
  const auth = inject(AuthService);
  return next(request).pipe(
    tap((event) => {
      if (!(event instanceof HttpResponse)) return;
      const message = successMessage(request.method, request.url, event.status, event.body);
      if (message !== null) toasts.success(message, 'Succès', reporterToast(3500));
    }),
    catchError((failure: unknown) => {
      const facts = factsOf(failure);
      const message = failureMessage(facts);
      if (request.context.get(REPORT_FAILURES))
        toasts.error(message, 'Erreur', reporterToast(5000));
      if (facts.status === 401) auth.logout();
      return throwError(() => new ApiFailure(message, facts.status, facts.body));
    }),
  );
};
