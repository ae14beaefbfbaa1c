import {
  ApplicationConfig,
  inject,
  provideAppInitializer,
  provideBrowserGlobalErrorListeners,
  provideZoneChangeDetection,
} from '@angular/core';
import { provideHttpClient, withFetch, withInterceptors } from '@angular/common/http';
import { provideAnimationsAsync } from '@angular/platform-browser/animations/async';
import { provideRouter, withHashLocation, type Routes } from '@angular/router';
import { provideToastr } from 'ngx-toastr';

import { OFFLINE_FALLBACK } from '../data/offline-fallback';
import { requestRewriter } from '../http/request-rewriter';
import { OfflineAnswers } from '../offline/offline-answers.service';
import { responseReporter } from '../http/response-reporter';
import { reachabilityReporter } from '../network/reachability-reporter';
import { ThemeModeService } from '../shell/theme/theme-mode.service';
import { NatureLoader } from '../shop/nature-loader.service';
import { toastDefaults } from './toast-defaults';

/**
 * The application's providers around the given route table, which the app's
 * assembly builds from the modules (the core imports none of them).
 * Order matters to readers, not to Angular: it follows the start-up list.
 */
export function appConfig(routes: Routes): ApplicationConfig {
  return {
    providers: [
      provideBrowserGlobalErrorListeners(),
      provideZoneChangeDetection({ eventCoalescing: true }),
      // Hash addresses: the host serves a single page and knows no routes.
      provideRouter(routes, withHashLocation()),
      provideAnimationsAsync(),
      // The rewriter must see the request before the others see its outcome;
      // whether any answer came is what tells the monitor the service is reachable.
      provideHttpClient(
        withFetch(),
        withInterceptors([requestRewriter, reachabilityReporter, responseReporter]),
      ),
      provideToastr(toastDefaults),
      // The data service answers from the offline sale store when the service cannot.
      { provide: OFFLINE_FALLBACK, useExisting: OfflineAnswers },
      // The last shop's colours and the stored display mode apply before the first paint.
      provideAppInitializer(() => {
        inject(NatureLoader);
        inject(ThemeModeService);
      }),
    ],
  };
}
