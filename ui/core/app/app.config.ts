import {
  ApplicationConfig,
  inject,
  provideAppInitializer,
  provideBrowserGlobalErrorListeners,
  provideZoneChangeDetection,
} from '@angular/core';
import { provideHttpClient, withFetch, withInterceptors } from '@angular/common/http';
import { provideAnimationsAsync } from '@angular/platform-browser/animations/async';
import { provideRouter, withHashLocation } from '@angular/router';
import { provideToastr } from 'ngx-toastr';

import { requestRewriter } from '../http/request-rewriter';
import { responseReporter } from '../http/response-reporter';
import { NatureLoader } from '../shop/nature-loader.service';
import { routes } from './app.routes';
import { toastDefaults } from './toast-defaults';

// Order matters to readers, not to Angular: it follows the start-up list.
export const appConfig: ApplicationConfig = {
  providers: [
    provideBrowserGlobalErrorListeners(),
    provideZoneChangeDetection({ eventCoalescing: true }),
    // Hash addresses: the host serves a single page and knows no routes.
    provideRouter(routes, withHashLocation()),
    provideAnimationsAsync(),
    // The rewriter must see the request before the reporter sees its outcome.
    provideHttpClient(withFetch(), withInterceptors([requestRewriter, responseReporter])),
    provideToastr(toastDefaults),
    // The loader applies the last shop's colours as soon as it exists.
    provideAppInitializer(() => void inject(NatureLoader)),
  ],
};
