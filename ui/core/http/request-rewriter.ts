import { HttpInterceptorFn } from '@angular/common/http';
import { inject } from '@angular/core';

import { API_BASE } from '../api/api-endpoints';
import { environment } from '../environments/environment';
import { HOSTED_API_PATTERNS } from '../environments/hosted-api';
import { HostBridge } from '../host/host-bridge.service';
import { StorageKeys, localStore } from '../session/storage-keys';
import { rewriteAddress, type AddressSettings } from './request-address';
import { isApiAddress, sharedHeaders } from './shared-headers';

const settings: AddressSettings = {
  standalone: environment.standalone,
  apiBase: API_BASE,
  hostedPatterns: HOSTED_API_PATTERNS,
};

/**
 * First filter: sends every request to its real address with the shared
 * headers, read from storage each time so that a login, a logout or a change
 * of shop applies to the very next request.
 */
export const requestRewriter: HttpInterceptorFn = (request, next) => {
  const url = rewriteAddress(request.url, settings);
  const headers = sharedHeaders(
    {
      token: localStore.get(StorageKeys.accessToken),
      boutiqueId: localStore.get(StorageKeys.boutiqueId),
      platform: inject(HostBridge).platformMarker(),
    },
    // The bearer token never leaves for a host that is not our service.
    isApiAddress(url, [API_BASE]),
  );
  return next(request.clone({ url, setHeaders: headers }));
};
