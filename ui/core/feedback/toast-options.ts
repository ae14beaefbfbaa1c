import type { IndividualConfig } from 'ngx-toastr';

/** Toast options that screens pass per call; the rest come from the defaults. */
export type ToastOptions = Partial<IndividualConfig>;

/** Login, gates and many confirmations speak from the top centre. */
export function topCentre(timeOut: number, increasing = true): ToastOptions {
  return {
    timeOut,
    progressBar: true,
    progressAnimation: increasing ? 'increasing' : 'decreasing',
    positionClass: 'toast-top-center',
  };
}

/** The response reporter's toasts: top right, close button, increasing bar. */
export function reporterToast(timeOut: number): ToastOptions {
  return { timeOut, closeButton: true, progressBar: true, progressAnimation: 'increasing' };
}
