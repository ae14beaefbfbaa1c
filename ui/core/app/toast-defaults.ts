import type { GlobalConfig } from 'ngx-toastr';

/** Application-wide toast defaults; screens override per call. */
export const toastDefaults: Partial<GlobalConfig> = {
  timeOut: 3500,
  positionClass: 'toast-top-right',
  preventDuplicates: true,
  progressBar: true,
  closeButton: true,
  newestOnTop: true,
  easeTime: 200,
};
